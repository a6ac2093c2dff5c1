#include "files/set_directories.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include "files/checked_paths-posix.h"
#include "files/errno_codes-posix.h"
#include "files/path_names-posix.h"
#include "files/retry-posix.h"
#include "files/system_calls-posix.h"

namespace merivol {
namespace {

// One directory may be named in several ways ("sub", "./sub", "sub/"): the same device and
// inode are the same directory.
using DirectoryIdentity = std::pair<dev_t, ino_t>;

// A directory that holds names, as they spell it, and the first name it holds.
struct Spelling {
  std::string directory;
  std::string_view name;
};

// The directories that hold the names, each spelling once, in the order first named.
std::vector<Spelling> directories_holding(std::span<const std::string_view> names) {
  std::vector<Spelling> directories;
  for (const std::string_view name : names) {
    std::string directory = parent_directory(name);
    if (std::find_if(directories.begin(), directories.end(), [&](const Spelling& known) {
          return known.directory == directory;
        }) == directories.end()) {
      directories.push_back({std::move(directory), name});
    }
  }
  return directories;
}

int descriptor(const HostFile& file) { return static_cast<int>(file.handle()); }

// The directory that holds `name`: for root, the one its walk checked.
int open_directory(std::string_view name) {
  const EntryAt entry = entry_at(name);
  return retry_on_interrupt([&] { return open_directory_of(entry); });
}

DirectoryIdentity identity_of(const HostFile& directory) {
  struct stat status {};
  if (system_calls().fstat(descriptor(directory), &status) != 0) raise_last_errno();
  return {status.st_dev, status.st_ino};
}

// A directory that is not there or may not be read: a rename of a name in it fails by itself
// or works without the directory being opened, as it always did.
bool passed_over(int error_number) {
  return error_number == ENOENT || error_number == ENOTDIR || error_number == EACCES ||
         error_number == ELOOP || error_number == ENAMETOOLONG;
}

// A flush cut short by a signal is simply made again.
void flush_directory(int fd) {
  if (retry_on_interrupt([&] { return system_calls().fsync(fd); }) == 0) return;
  const int error_number = errno;
  // The file system has no flush for a directory: nothing more can be done there.
  if (error_number != EINVAL) raise_errno(error_number);
}

// The share lock of the directory `spelling`, as a user would type it from the current one.
std::string share_lock_path(const std::string& spelling) {
  std::string path = spelling == "." ? std::string() : spelling;
  if (!path.empty() && path.back() != '/') path.push_back('/');
  return path.append(kShareLockName);
}

enum class LockLook { kDirectory, kNothing, kSomethingElse };

// What the file system itself shows under the share lock's name now: a directory is opened
// and looked at through its descriptor, which no cache of this machine answers for.
LockLook look_at_share_lock(int directory) {
  const SystemCalls& calls = system_calls();
  const int fd = retry_on_interrupt([&] {
    return calls.openat(directory, kShareLockName.data(),
                        O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC, 0);
  });
  if (fd < 0) {
    if (errno == ENOENT) return LockLook::kNothing;
    return errno == ENOTDIR || errno == ELOOP ? LockLook::kSomethingElse : LockLook::kDirectory;
  }
  struct stat status {};
  const bool directory_now =
      calls.fresh_status(fd, "", &status, AT_EMPTY_PATH) != 0 || S_ISDIR(status.st_mode);
  calls.close(fd);
  return directory_now ? LockLook::kDirectory : LockLook::kSomethingElse;
}

int make_share_lock(int directory) {
  return system_calls().mkdirat(directory, kShareLockName.data(), 0700);
}

// rmdir removes only an empty directory: never anything a user keeps.
int remove_share_lock(int directory) {
  return retry_while_busy(
      [&] { return system_calls().unlinkat(directory, kShareLockName.data(), AT_REMOVEDIR); });
}

}  // namespace

SetDirectories::~SetDirectories() { release(); }

void SetDirectories::hold(std::span<const std::string_view> names, LeftShareLocks left) {
  share_lock_in_the_way_.clear();
  share_locks_cleared_.clear();
  const std::vector<Spelling> directories = directories_holding(names);
  // Only when there are several spellings can two of them be one directory.
  const bool may_repeat = directories.size() > 1;
  std::vector<DirectoryIdentity> identities;
  for (const Spelling& spelling : directories) {
    Held& entry = held_.emplace_back();
    entry.spelling = spelling.directory;
    const int fd = open_directory(spelling.name);
    if (fd < 0) {
      if (passed_over(errno)) continue;
      raise_last_errno();
    }
    entry.directory = HostFile(fd);
    if (may_repeat) {
      const DirectoryIdentity identity = identity_of(entry.directory);
      // A second lock through another descriptor would wait for our own first one.
      if (std::find(identities.begin(), identities.end(), identity) != identities.end()) {
        entry.directory = HostFile();
        entry.locked = entry.alias = true;
        continue;
      }
      identities.push_back(identity);
    }
    if (system_calls().flock(fd, LOCK_EX | LOCK_NB) == 0) {
      entry.locked = true;
    } else if (errno == EWOULDBLOCK) {
      release();
      raise(ErrorCode::kWriteProtected, EWOULDBLOCK);
    }
    // Any other refusal: this file system keeps no locks, and nothing keeps others away.
  }
  make_share_locks(left);
}

void SetDirectories::make_share_locks(LeftShareLocks left) {
  // A mount that shows a lock made or removed through another one a moment ago can keep
  // showing what it saw for a while: a fresh look that finds none is tried again.
  constexpr int kTries = 20;
  constexpr timespec kPause{0, 50'000'000};  // 50 ms
  for (Held& entry : held_) {
    const int fd = descriptor(entry.directory);
    if (fd < 0 || entry.alias) continue;
    if (where_ == ShareLocks::kWhereOtherViewsReach && system_calls().on_shared_view(fd) != 1) {
      continue;
    }
    for (int tries = 1;; ++tries) {
      if (make_share_lock(fd) == 0) {
        entry.share_locked = true;
        break;
      }
      // The lock cannot be made here (no mkdir, no room, no permission): the set is held as
      // far as this machine's lock reaches.
      if (errno != EEXIST) break;
      const LockLook look = look_at_share_lock(fd);
      const bool clearable = left == LeftShareLocks::kClear && look == LockLook::kDirectory;
      if (clearable && tries < kTries && remove_share_lock(fd) == 0) {
        share_locks_cleared_.push_back(share_lock_path(entry.spelling));
        continue;
      }
      if (look != LockLook::kNothing || tries == kTries) {
        share_lock_in_the_way_ = share_lock_path(entry.spelling);
        release();
        raise(ErrorCode::kWriteProtected, EEXIST);
      }
      ::nanosleep(&kPause, nullptr);
    }
  }
}

const SetDirectories::Held* SetDirectories::held(std::string_view spelling) const {
  for (const Held& entry : held_) {
    if (entry.spelling == spelling) return &entry;
  }
  return nullptr;
}

bool SetDirectories::holds_directory_of(std::string_view name) const {
  const Held* entry = held(parent_directory(name));
  return entry != nullptr && entry->locked;
}

LearnedWays SetDirectories::learned_in_directory_of(std::string_view name) const {
  const Held* entry = held(parent_directory(name));
  return entry != nullptr ? entry->ways : LearnedWays{};
}

void SetDirectories::learn_in_directory_of(std::string_view name, LearnedWays ways) {
  if (Held* entry = held(parent_directory(name))) entry->ways = ways;
}

void SetDirectories::flush(std::span<const std::string_view> names) {
  const std::vector<Spelling> directories = directories_holding(names);
  const bool may_repeat = directories.size() > 1;
  std::vector<DirectoryIdentity> flushed;
  for (const Spelling& spelling : directories) {
    const Held* entry = held(spelling.directory);
    if (entry != nullptr && entry->alias) continue;
    HostFile opened;
    const HostFile* directory = entry != nullptr ? &entry->directory : &opened;
    if (directory->handle() == HostFile::kNoHandle) {
      const int fd = open_directory(spelling.name);
      if (fd < 0) {
        // Without read permission there is no descriptor to flush the directory through.
        if (errno == EACCES) continue;
        raise_last_errno();
      }
      opened = HostFile(fd);
      directory = &opened;
    }
    if (may_repeat) {
      const DirectoryIdentity identity = identity_of(*directory);
      if (std::find(flushed.begin(), flushed.end(), identity) != flushed.end()) continue;
      flushed.push_back(identity);
    }
    flush_directory(descriptor(*directory));
  }
}

void SetDirectories::release() noexcept {
  // The share lock goes first, while this machine's lock still keeps its other workers away.
  for (Held& entry : held_) {
    if (entry.share_locked) remove_share_lock(descriptor(entry.directory));
    entry.share_locked = false;
  }
  // Closing the descriptors lets go of their locks.
  held_.clear();
}

}  // namespace merivol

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

}  // namespace

SetDirectories::~SetDirectories() { release(); }

void SetDirectories::hold(std::span<const std::string_view> names) {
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
  // Closing the descriptors lets go of their locks.
  held_.clear();
}

}  // namespace merivol

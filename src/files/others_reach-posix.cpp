#include "files/others_reach.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "errors/failure.h"
#include "files/checked_paths-posix.h"
#include "files/errno_codes-posix.h"
#include "files/kernel_facts-posix.h"
#include "files/path_names-posix.h"
#include "files/system_calls-posix.h"

// Root's walk. Every name is followed from "/" (or from the current directory, itself checked
// up to "/") one component at a time, each directory opened relative to the one before it and
// checked on its own descriptor, and the entry is then acted on relative to the last one. So
// what was checked is what is used: a swap of a name on the way after the check changes
// nothing that root does. A directory is refused unless it is root's and only root may change
// its entries, or it is root's and sticky (others may add entries, and only root's own are
// root's there). A symbolic link is followed only when it is root's or its directory's
// owner's. Whatever cannot be looked up where someone else could create or change it is
// refused: a free name where others may add entries, a lookup that fails for any other reason.
// Only where no other user can make the missing name (root's own directories) does a missing
// name stay missing, and the operation on it fails at its own step, as for any user.
namespace merivol {
namespace {

constexpr int kMostLinksFollowed = 40;  // as the system's own limit (ELOOP)
constexpr std::size_t kDeepest = 4096;  // directories above the current one

// The refusal: EPERM when a rule refuses, ENOENT for a free name others could fill, EMLINK
// for a second name of a file anyone could have linked.
[[noreturn]] void refuse(int error_number) { raise(ErrorCode::kAccessDenied, error_number); }

// A call of the walk failed: a name that cannot be looked up is refused with the lookup's own
// errno; any other failure (no descriptor left, an I/O error) is what it is.
[[noreturn]] void cannot_walk(int error_number) {
  if (error_number == ENOENT || error_number == ENOTDIR || error_number == ELOOP ||
      error_number == ENAMETOOLONG || error_number == EACCES) {
    refuse(error_number);
  }
  raise_errno(error_number);
}

bool writable_by_others(const struct stat& status) {
  return (status.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

// A directory the walk opened and checked; kept open for the life of the process.
struct Directory {
  int fd;
  dev_t device;
  ino_t inode;
  bool others_may_add;  // sticky, and writable by group or others
  int parent = -1;      // the directory the walk found it in; -1 for "/"
};

// The maker of a FUSE file system: for the directory `fd`, whose device is `device`, the user
// who mounted it when it is the root of a FUSE mount (nothing when it is not FUSE). A FUSE
// file system shows whatever owners and modes its maker's program says. When the maker cannot
// be read, a user other than root.
std::optional<uid_t> fuse_mount_maker(int fd, dev_t device) {
  constexpr uid_t kSomeoneElse = static_cast<uid_t>(-1);
  const std::optional<bool> fuse = on_fuse_mount(fd);
  if (!fuse) return kSomeoneElse;
  if (!*fuse) return std::nullopt;
  const std::optional<MountLine> line = mount_line(device);
  return line && line->user_id ? *line->user_id : kSomeoneElse;
}

// Checks the directory `fd` on its own descriptor; `parent_device` tells a mount's root.
Directory checked_directory(int fd, const struct stat& status, dev_t parent_device) {
  if (status.st_dev != parent_device) {
    // A FUSE file system shows the owners its maker's program says: all of it is the maker's.
    if (const std::optional<uid_t> maker = fuse_mount_maker(fd, status.st_dev)) {
      if (*maker != 0) refuse(EPERM);
    }
  }
  if (status.st_uid != 0) refuse(EPERM);
  const bool sticky = (status.st_mode & S_ISVTX) != 0;
  if (writable_by_others(status) && !sticky) refuse(EPERM);
  return {fd, status.st_dev, status.st_ino, writable_by_others(status)};
}

// The struct's name alone is also the function's.
using FileStatus = struct stat;

struct stat status_of(int fd) {
  struct stat status {};
  if (system_calls().fstat(fd, &status) != 0) cannot_walk(errno);
  return status;
}

// Opens a directory by a name that is not one entry ("/", ".", ".."): for reading, which root
// may always do where a file system lets root in at all.
int open_directory_named(int directory, const char* name) {
  const int fd =
      system_calls().openat(directory, name, O_RDONLY | O_DIRECTORY | O_NOCTTY | O_CLOEXEC, 0);
  if (fd < 0) cannot_walk(errno);
  return fd;
}

// One entry of a directory, as a step of the walk finds it.
struct Step {
  enum class Kind { kDirectory, kLink, kOther, kMissing } kind;
  int fd = -1;            // kDirectory
  struct stat status {};  // kDirectory, kLink
  std::string target;     // kLink
};

std::string link_target(int directory, const std::string& name) {
  char buffer[4096];
  const ssize_t length = system_calls().readlinkat(directory, name.c_str(), buffer, sizeof buffer);
  if (length < 0) cannot_walk(errno);
  if (static_cast<std::size_t>(length) >= sizeof buffer) refuse(ENAMETOOLONG);
  return std::string(buffer, static_cast<std::size_t>(length));
}

// Looks at the entry `name` of `directory` without following it, through openat2 where the
// system has it, else through openat and, for what is not a directory, fstatat.
Step step_into(int directory, const std::string& name) {
  static bool entries_can_be_opened = true;
  Step step;
  if (entries_can_be_opened) {
    const int fd = system_calls().open_entry(directory, name.c_str());
    if (fd >= 0) {
      if (system_calls().fstat(fd, &step.status) != 0) {
        const int error_number = errno;
        system_calls().close(fd);
        cannot_walk(error_number);
      }
      if (S_ISDIR(step.status.st_mode)) {
        step.kind = Step::Kind::kDirectory;
        step.fd = fd;
        return step;
      }
      system_calls().close(fd);
    } else if (errno == ENOSYS || errno == EPERM) {
      // No openat2 here (or a filter forbids it): the walk opens with openat from now on.
      entries_can_be_opened = false;
      return step_into(directory, name);
    } else if (errno == ENOENT) {
      step.kind = Step::Kind::kMissing;
      return step;
    } else {
      cannot_walk(errno);
    }
  } else {
    const int fd = system_calls().openat(
        directory, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0);
    if (fd >= 0) {
      step.kind = Step::Kind::kDirectory;
      step.fd = fd;
      step.status = status_of(fd);
      return step;
    }
    if (errno == ENOENT) {
      step.kind = Step::Kind::kMissing;
      return step;
    }
    if (errno != ENOTDIR && errno != ELOOP) cannot_walk(errno);
    if (system_calls().fstatat(directory, name.c_str(), &step.status, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) {
        step.kind = Step::Kind::kMissing;
        return step;
      }
      cannot_walk(errno);
    }
  }
  if (!S_ISLNK(step.status.st_mode)) {
    step.kind = Step::Kind::kOther;
    return step;
  }
  step.kind = Step::Kind::kLink;
  step.target = link_target(directory, name);
  return step;
}

// The components of a path, in order; the empty ones between slashes are dropped.
std::vector<std::string> components_of(std::string_view path) {
  std::vector<std::string> components;
  std::size_t start = 0;
  while (start < path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) components.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return components;
}

// Every directory this process walked through, and the entries of each that it followed.
class Walker {
 public:
  // The entry `name` stands for.
  EntryAt entry(std::string_view name) {
    if (const auto found = entries_.find(std::string(name)); found != entries_.end()) {
      return found->second;
    }
    EntryAt result = walk_to_entry(name);
    entries_.emplace(std::string(name), result);
    return result;
  }

  // The entry a symbolic link at `entry` leads to.
  EntryAt behind_link(const EntryAt& entry) {
    const Directory& holder = directory_with_fd(entry.directory);
    struct stat status {};
    if (system_calls().fstatat(entry.directory, entry.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) !=
        0) {
      cannot_walk(errno);
    }
    if (!S_ISLNK(status.st_mode)) refuse(ELOOP);
    refuse_unless_followable(status);
    return walk_from(stack_to(holder), link_target(entry.directory, entry.name));
  }

  // Closes every directory the walk holds, and forgets every name.
  void forget() noexcept {
    for (const Directory& directory : directories_) system_calls().close(directory.fd);
    // Those of the way up that no walk checked.
    for (std::size_t k = 0; k < upwards_.size(); ++k) {
      if (k >= checked_upwards_.size() || !checked_upwards_[k]) {
        system_calls().close(upwards_[k].first);
      }
    }
    directories_.clear();
    children_.clear();
    entries_.clear();
    current_.clear();
    upwards_.clear();
    checked_upwards_.clear();
    root_ = -1;
  }

  const Directory& directory_with_fd(int fd) const {
    for (const Directory& directory : directories_) {
      if (directory.fd == fd) return directory;
    }
    refuse(EBADF);
  }

 private:
  // A link is followed where its owner is root or the owner of the directory holding it;
  // every directory the walk passes is root's.
  static void refuse_unless_followable(const struct stat& link) {
    if (link.st_uid != 0) refuse(EPERM);
  }

  EntryAt walk_to_entry(std::string_view name) {
    if (!name.starts_with('/')) return walk_from(current_directory(), name);
    return walk_from({root()}, name);
  }

  // Walks the directories of `path` from the stack of directories `stack` (its last one the
  // start) and returns the entry of its last component.
  EntryAt walk_from(std::vector<int> stack, std::string_view path) {
    int links = 0;
    std::vector<std::string> components = components_of(path);
    if (path.starts_with('/')) stack = {root()};
    if (components.empty()) {
      // "" or "/": nothing to walk; an operation on it fails by itself.
      return {directory_at(stack.back()).fd, std::string(path)};
    }
    std::string last = components.back();
    if (path.ends_with('/')) last += '/';
    components.pop_back();
    // The components still to walk, the next one last.
    std::vector<std::string> pending(components.rbegin(), components.rend());
    while (!pending.empty()) {
      const std::string component = pending.back();
      pending.pop_back();
      if (component == ".") continue;
      if (component == "..") {
        if (stack.size() > 1) stack.pop_back();
        continue;
      }
      const int here = stack.back();
      if (const auto known = children_.find({here, component}); known != children_.end()) {
        stack.push_back(known->second);
        continue;
      }
      const Directory directory = directory_at(here);
      Step step = step_into(directory.fd, component);
      switch (step.kind) {
        case Step::Kind::kDirectory:
          stack.push_back(add(checked_directory(step.fd, step.status, directory.device), here));
          children_.emplace(std::make_pair(here, component), stack.back());
          break;
        case Step::Kind::kLink: {
          refuse_unless_followable(step.status);
          if (++links > kMostLinksFollowed) refuse(ELOOP);
          if (step.target.starts_with('/')) stack = {root()};
          const std::vector<std::string> more = components_of(step.target);
          pending.insert(pending.end(), more.rbegin(), more.rend());
          break;
        }
        case Step::Kind::kOther:
          refuse(ENOTDIR);
        case Step::Kind::kMissing: {
          // Another user could make it later, and what they made would be used.
          if (directory.others_may_add) refuse(ENOENT);
          // Root's own directory: it stays missing, and what is done to the name fails.
          std::string rest = component;
          for (auto part = pending.rbegin(); part != pending.rend(); ++part) rest += "/" + *part;
          return {directory.fd, rest + "/" + last, false};
        }
      }
    }
    return {directory_at(stack.back()).fd, last};
  }

  const Directory& directory_at(int index) const {
    return directories_[static_cast<std::size_t>(index)];
  }

  int add(Directory directory, int parent) {
    directory.parent = parent;
    directories_.push_back(directory);
    return static_cast<int>(directories_.size()) - 1;
  }

  // "/", as the walk up from the current directory found it: never looked up by its name,
  // which an emulator's system root (qemu -L) or a chroot could answer otherwise. Only "/"
  // itself is checked here; the directories below it are checked as a walk passes them.
  int root() {
    if (root_ < 0) {
      const auto& [fd, status] = upwards().back();
      root_ = add(checked_directory(fd, status, status.st_dev), -1);
      checked_upwards_.back() = true;
    }
    return root_;
  }

  // The directories from the current one up to "/", found through ".." from the current
  // directory itself, so that no path of it is ever looked up; opened once, not yet checked.
  // A walk up that fails half-way keeps nothing: a shorter chain would take a directory
  // below "/" for "/".
  const std::vector<std::pair<int, struct stat>>& upwards() {
    if (!upwards_.empty()) return upwards_;
    OpenedChain chain;
    int fd = open_directory_named(AT_FDCWD, ".");
    chain.add(fd);
    for (;;) {
      if (chain.links.size() > kDeepest) refuse(ELOOP);
      fd = open_directory_named(chain.links.back().first, "..");
      const int parent = chain.add(fd);
      // The process's root directory is its own parent.
      const struct stat& status = chain.links[static_cast<std::size_t>(parent)].second;
      const struct stat& below = chain.links[static_cast<std::size_t>(parent) - 1].second;
      if (status.st_dev == below.st_dev && status.st_ino == below.st_ino) {
        system_calls().close(fd);
        chain.links.pop_back();
        break;
      }
    }
    upwards_ = chain.keep();
    checked_upwards_.assign(upwards_.size(), false);
    return upwards_;
  }

  // Directories opened on the way up, closed again unless the whole chain is kept.
  struct OpenedChain {
    std::vector<std::pair<int, struct stat>> links;
    OpenedChain() = default;
    OpenedChain(const OpenedChain&) = delete;
    OpenedChain& operator=(const OpenedChain&) = delete;
    ~OpenedChain() {
      for (const auto& link : links) system_calls().close(link.first);
    }
    // Takes the descriptor in, closing it again when its status cannot be had; its index.
    int add(int fd) {
      links.emplace_back(fd, FileStatus{});
      links.back().second = status_of(fd);
      return static_cast<int>(links.size()) - 1;
    }
    std::vector<std::pair<int, struct stat>> keep() { return std::exchange(links, {}); }
  };

  // The directories from "/" down to the current one, each checked on its descriptor,
  // whether or not others may pass through the ones above it.
  std::vector<int> current_directory() {
    if (!current_.empty()) return current_;
    std::vector<int> stack = {root()};
    const auto& chain = upwards();
    for (std::size_t k = chain.size() - 1; k-- > 0;) {
      const auto& [fd, status] = chain[k];
      stack.push_back(add(checked_directory(fd, status, chain[k + 1].second.st_dev), stack.back()));
      checked_upwards_[k] = true;
    }
    current_ = std::move(stack);
    return current_;
  }

  // The directories from the top of the walk down to `directory`.
  std::vector<int> stack_to(const Directory& directory) const {
    std::vector<int> stack = {static_cast<int>(&directory - directories_.data())};
    while (directory_at(stack.front()).parent >= 0) {
      stack.insert(stack.begin(), directory_at(stack.front()).parent);
    }
    return stack;
  }

  std::vector<Directory> directories_;
  std::map<std::pair<int, std::string>, int> children_;
  std::map<std::string, EntryAt> entries_;
  std::vector<int> current_;
  std::vector<std::pair<int, struct stat>> upwards_;
  std::vector<bool> checked_upwards_;  // whether each of upwards_ is among directories_
  int root_ = -1;
};

Walker& walker() {
  static Walker walker;
  return walker;
}

}  // namespace

bool runs_as_root() {
  static const bool root = ::geteuid() == 0;
  return root;
}

EntryAt entry_at(std::string_view name) {
  if (!runs_as_root()) return {AT_FDCWD, std::string(name)};
  return walker().entry(name);
}

EntryAt entry_behind_link(const EntryAt& entry) { return walker().behind_link(entry); }

void forget_checked_directories() noexcept {
  if (runs_as_root()) walker().forget();
}

int open_directory_of(const EntryAt& entry) {
  if (entry.directory == AT_FDCWD) {
    const std::string parent = parent_directory(entry.name);
    return system_calls().openat(AT_FDCWD, parent.c_str(),
                                 O_RDONLY | O_DIRECTORY | O_NOCTTY | O_CLOEXEC, 0);
  }
  if (!entry.in_its_directory) {
    errno = ENOENT;
    return -1;
  }
  // "." of a directory is the directory itself, whatever its path now leads to.
  return system_calls().openat(entry.directory, ".", O_RDONLY | O_DIRECTORY | O_NOCTTY | O_CLOEXEC,
                               0);
}

void refuse_opened_file_others_could_change(const struct stat& status, const EntryAt& entry) {
  if (!runs_as_root()) return;
  if (status.st_uid != 0 || writable_by_others(status)) refuse(EPERM);
  const Directory& holder = walker().directory_with_fd(entry.directory);
  if (status.st_nlink > 1 && holder.others_may_add && others_may_link_roots_files()) {
    refuse(EMLINK);
  }
}

void refuse_entries_others_could_change(std::span<const std::string_view> names) {
  if (!runs_as_root()) return;
  for (std::size_t k = 0; k < names.size(); ++k) {
    const EntryAt entry = entry_at(names[k]);
    if (!entry.in_its_directory) continue;
    if (!walker().directory_with_fd(entry.directory).others_may_add) continue;
    struct stat status {};
    if (system_calls().fstatat(entry.directory, entry.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) !=
        0) {
      const int error_number = errno;
      // The temporary name is free before a run: taken later, the first rename fails.
      if (k == 0 && error_number == ENOENT) continue;
      cannot_walk(error_number);
    }
    if (status.st_uid != 0) refuse(EPERM);
    if (S_ISREG(status.st_mode) && status.st_nlink > 1 && others_may_link_roots_files()) {
      refuse(EMLINK);
    }
  }
}

}  // namespace merivol

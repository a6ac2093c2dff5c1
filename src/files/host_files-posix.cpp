#include "files/host_files.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "files/checked_paths-posix.h"
#include "files/errno_codes-posix.h"
#include "files/others_reach.h"
#include "files/path_names-posix.h"
#include "files/retry-posix.h"

namespace merivol {
namespace {

// O_NONBLOCK keeps an open of a FIFO or a device from waiting; regular files ignore it.
constexpr int kOpenFlags = O_NOCTTY | O_CLOEXEC | O_NONBLOCK;

// The accesses a probe asks for, in order. Root is granted the first whatever the file's mode,
// so it asks for no more than the probe needs: to read the length.
constexpr int kProbeAccesses[] = {O_RDWR, O_WRONLY, O_RDONLY};
constexpr int kRootsProbeAccesses[] = {O_RDONLY};

int descriptor(HostFile::Handle handle) { return static_cast<int>(handle); }

// A file root opens is reached through the directories its walk checked, and a symbolic
// link at the end only when the walk may follow it: the open itself never follows one.
constexpr int kRootsOpenFlags = kOpenFlags | O_NOFOLLOW;
constexpr int kMostLinksOpened = 40;  // as the system's own limit (ELOOP)

// Opens the existing file `entry`; as root a link there is followed by the walk's rules.
int open_existing(EntryAt& entry, int access) {
  if (!runs_as_root()) {
    return retry_on_interrupt(
        [&] { return ::openat(entry.directory, entry.name.c_str(), access | kOpenFlags); });
  }
  for (int links = 0;; ++links) {
    const int fd = retry_on_interrupt(
        [&] { return ::openat(entry.directory, entry.name.c_str(), access | kRootsOpenFlags); });
    if (fd >= 0 || errno != ELOOP) return fd;
    if (links == kMostLinksOpened) raise(ErrorCode::kAccessDenied, ELOOP);
    entry = entry_behind_link(entry);
  }
}

bool is_socket(const EntryAt& entry) {
  struct stat status {};
  return retry_on_interrupt(
             [&] { return ::fstatat(entry.directory, entry.name.c_str(), &status, 0); }) == 0 &&
         S_ISSOCK(status.st_mode);
}

// A name that cannot be looked up: as root, what lies behind it is not known to be root's.
bool is_lookup_failure(int error_number) {
  return error_number == ENOTDIR || error_number == ELOOP || error_number == ENAMETOOLONG ||
         error_number == EACCES;
}

// A socket cannot be opened at all (ENXIO); like a FIFO it is not a file to read.
[[noreturn]] void raise_open_failure(int error_number, const EntryAt& entry) {
  if (error_number == ENXIO && is_socket(entry)) raise(ErrorCode::kWrongDeviceUse, error_number);
  if (runs_as_root() && is_lookup_failure(error_number)) {
    raise(ErrorCode::kAccessDenied, error_number);
  }
  raise_name_failure(error_number, entry.name, entry.directory);
}

// Only a regular file is opened: a directory is refused as access denied, anything else
// (FIFO, socket, device) as the wrong use of a device. As root, a file that another user
// could change or could have chosen is refused too.
HostFile regular_file_only(HostFile file, const EntryAt& entry) {
  struct stat status {};
  if (::fstat(descriptor(file.handle()), &status) != 0) raise_last_errno();
  if (S_ISDIR(status.st_mode)) raise(ErrorCode::kAccessDenied);
  if (!S_ISREG(status.st_mode)) raise(ErrorCode::kWrongDeviceUse);
  refuse_opened_file_others_could_change(status, entry);
  return file;
}

// A file the probe creates has no attributes, so it is not read-only: its owner may write it
// whatever the umask says (0222 would make it read-only, and the delete after the probe would
// refuse it, on this run and every later one). The rest of the mode follows the umask. The
// mode is given whole at the create, so the file never exists read-only.
HostFile create_empty(const EntryAt& entry) {
  const mode_t umask_in_force = ::umask(0);
  const mode_t mode = (0666 & ~umask_in_force) | S_IWUSR;
  // Not repeated on EINTR: an interrupted create may have made the file already.
  const int fd = ::openat(entry.directory, entry.name.c_str(),
                          O_CREAT | O_EXCL | O_RDWR | O_NOCTTY | O_CLOEXEC, mode);
  const int error_number = errno;
  ::umask(umask_in_force);
  if (fd < 0) raise_name_failure(error_number, entry.name, entry.directory);
  return HostFile(fd);
}

// Without following: hidden files, directories and symbolic links are found as themselves.
int look_up(const EntryAt& entry, struct stat& status) {
  return retry_on_interrupt(
      [&] { return ::fstatat(entry.directory, entry.name.c_str(), &status, AT_SYMLINK_NOFOLLOW); });
}

bool is_read_only(const struct stat& status) { return (status.st_mode & S_IWUSR) == 0; }

}  // namespace

HostFile::~HostFile() {
  if (handle_ != kNoHandle) ::close(descriptor(handle_));
}

std::size_t HostFile::read(std::span<char> buffer) {
  const ssize_t got =
      retry_on_interrupt([&] { return ::read(descriptor(handle_), buffer.data(), buffer.size()); });
  if (got < 0) raise_last_errno();
  return static_cast<std::size_t>(got);
}

std::uint64_t HostFile::size() const {
  struct stat status {};
  if (::fstat(descriptor(handle_), &status) != 0) raise_last_errno();
  return static_cast<std::uint64_t>(std::max<off_t>(status.st_size, 0));
}

void HostFile::close() {
  const int fd = descriptor(std::exchange(handle_, kNoHandle));
  // POSIX leaves a descriptor's state after EINTR open; Linux and the BSDs have released it
  // then, so that is no failure, and the call is never repeated, since a repeat could close a
  // descriptor the system has just given out again.
  if (::close(fd) == 0) return;
  const int error_number = errno;
  if (error_number != EINTR) raise_errno(error_number);
}

HostFile open_for_probe(std::string_view name) {
  EntryAt entry = entry_at(name);
  int last_error = 0;
  for (const int access : runs_as_root() ? std::span<const int>(kRootsProbeAccesses)
                                         : std::span<const int>(kProbeAccesses)) {
    const int fd = open_existing(entry, access);
    if (fd >= 0) return regular_file_only(HostFile(fd), entry);
    last_error = errno;
    if (last_error == ENOENT) return create_empty(entry);
  }
  raise_open_failure(last_error, entry);
}

HostFile open_for_input(std::string_view name) {
  EntryAt entry = entry_at(name);
  const int fd = open_existing(entry, O_RDONLY);
  if (fd < 0) {
    const int error_number = errno;
    raise_open_failure(error_number, entry);
  }
  return regular_file_only(HostFile(fd), entry);
}

void delete_host_file(std::string_view name) {
  const EntryAt entry = entry_at(name);
  struct stat status {};
  if (look_up(entry, status) != 0) {
    const int error_number = errno;
    raise_name_failure(error_number, entry.name, entry.directory);
  }
  // Hidden files and directories are not among the entries a delete looks at.
  if (is_hidden_name(name) || S_ISDIR(status.st_mode)) raise(ErrorCode::kFileNotFound);
  // Checked here because root may unlink a file whatever its permissions.
  if (is_read_only(status)) raise(ErrorCode::kAccessDenied);
  if (::unlinkat(entry.directory, entry.name.c_str(), 0) != 0) {
    const int error_number = errno;
    raise_name_failure(error_number, entry.name, entry.directory);
  }
}

}  // namespace merivol

#include "files/host_files.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>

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

int open_existing(const std::string& path, int access) {
  return retry_on_interrupt([&] { return ::open(path.c_str(), access | kOpenFlags); });
}

bool is_socket(const std::string& path) {
  struct stat status {};
  return retry_on_interrupt([&] { return ::stat(path.c_str(), &status); }) == 0 &&
         S_ISSOCK(status.st_mode);
}

// A socket cannot be opened at all (ENXIO); like a FIFO it is not a file to read.
[[noreturn]] void raise_open_failure(int error_number, const std::string& path) {
  if (error_number == ENXIO && is_socket(path)) raise(ErrorCode::kWrongDeviceUse, error_number);
  raise_name_failure(error_number, path);
}

// Only a regular file is opened: a directory is refused as access denied, anything else
// (FIFO, socket, device) as the wrong use of a device.
HostFile regular_file_only(HostFile file) {
  struct stat status {};
  if (::fstat(descriptor(file.handle()), &status) != 0) raise_last_errno();
  if (S_ISDIR(status.st_mode)) raise(ErrorCode::kAccessDenied);
  if (!S_ISREG(status.st_mode)) raise(ErrorCode::kWrongDeviceUse);
  return file;
}

// A file the probe creates has no attributes, so it is not read-only: its owner may write it
// whatever the umask says (0222 would make it read-only, and the delete after the probe would
// refuse it, on this run and every later one). The rest of the mode follows the umask. The
// mode is given whole at the create, so the file never exists read-only.
HostFile create_empty(const std::string& path) {
  const mode_t umask_in_force = ::umask(0);
  const mode_t mode = (0666 & ~umask_in_force) | S_IWUSR;
  // Not repeated on EINTR: an interrupted create may have made the file already.
  const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_RDWR | O_NOCTTY | O_CLOEXEC, mode);
  const int error_number = errno;
  ::umask(umask_in_force);
  if (fd < 0) raise_name_failure(error_number, path);
  return HostFile(fd);
}

// lstat: hidden files, directories and symbolic links are found as themselves.
int look_up(const std::string& path, struct stat& status) {
  return retry_on_interrupt([&] { return ::lstat(path.c_str(), &status); });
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
  // Linux releases the descriptor even when close reports EINTR, so that is no failure and
  // the call is never repeated.
  if (::close(fd) == 0) return;
  const int error_number = errno;
  if (error_number != EINTR) raise_errno(error_number);
}

HostFile open_for_probe(std::string_view name) {
  const std::string path(name);
  int last_error = 0;
  for (const int access : runs_as_root() ? std::span<const int>(kRootsProbeAccesses)
                                         : std::span<const int>(kProbeAccesses)) {
    const int fd = open_existing(path, access);
    if (fd >= 0) return regular_file_only(HostFile(fd));
    last_error = errno;
    if (last_error == ENOENT) return create_empty(path);
  }
  raise_open_failure(last_error, path);
}

HostFile open_for_input(std::string_view name) {
  const std::string path(name);
  const int fd = open_existing(path, O_RDONLY);
  if (fd < 0) {
    const int error_number = errno;
    raise_open_failure(error_number, path);
  }
  return regular_file_only(HostFile(fd));
}

void delete_host_file(std::string_view name) {
  const std::string path(name);
  struct stat status {};
  if (look_up(path, status) != 0) {
    const int error_number = errno;
    raise_name_failure(error_number, path);
  }
  // Hidden files and directories are not among the entries a delete looks at.
  if (is_hidden_name(path) || S_ISDIR(status.st_mode)) raise(ErrorCode::kFileNotFound);
  // Checked here because root may unlink a file whatever its permissions.
  if (is_read_only(status)) raise(ErrorCode::kAccessDenied);
  if (::unlink(path.c_str()) != 0) {
    const int error_number = errno;
    raise_name_failure(error_number, path);
  }
}

}  // namespace merivol

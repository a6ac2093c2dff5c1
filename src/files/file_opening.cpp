#include "files/file_opening.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "files/errno_mapping.h"
#include "files/system_calls.h"

namespace merivol {
namespace {

// O_NONBLOCK keeps an open of a FIFO or a device from waiting; regular files ignore it.
constexpr int kOpenFlags = O_NOCTTY | O_CLOEXEC | O_NONBLOCK;

// The accesses a probe asks for, in order.
constexpr int kProbeAccesses[] = {O_RDWR, O_WRONLY, O_RDONLY};

int open_existing(const std::string& path, int access) {
  return retry_on_interrupt([&] { return ::open(path.c_str(), access | kOpenFlags); });
}

[[noreturn]] void raise_for_name(int error_number, const std::string& path) {
  raise(code_for_name_failure(error_number, path));
}

bool is_socket(const std::string& path) {
  struct stat status {};
  return retry_on_interrupt([&] { return ::stat(path.c_str(), &status); }) == 0 &&
         S_ISSOCK(status.st_mode);
}

// A socket cannot be opened at all (ENXIO); like a FIFO it is not a file to read.
[[noreturn]] void raise_open_failure(int error_number, const std::string& path) {
  if (error_number == ENXIO && is_socket(path)) raise(ErrorCode::kWrongDeviceUse);
  raise_for_name(error_number, path);
}

// Only a regular file is opened: a directory is refused as access denied, anything else
// (FIFO, socket, device) as the wrong use of a device.
FileDescriptor regular_file_only(FileDescriptor fd) {
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0) {
    const int error_number = errno;
    raise(code_for_errno(error_number));
  }
  if (S_ISDIR(status.st_mode)) raise(ErrorCode::kAccessDenied);
  if (!S_ISREG(status.st_mode)) raise(ErrorCode::kWrongDeviceUse);
  return fd;
}

FileDescriptor create_empty(const std::string& path) {
  // Not repeated on EINTR: an interrupted create may have made the file already.
  const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_RDWR | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) {
    const int error_number = errno;
    raise_for_name(error_number, path);
  }
  return FileDescriptor(fd);
}

}  // namespace

FileDescriptor open_for_probe(const std::string& path) {
  int last_error = 0;
  for (const int access : kProbeAccesses) {
    const int fd = open_existing(path, access);
    if (fd >= 0) return regular_file_only(FileDescriptor(fd));
    last_error = errno;
    if (last_error == ENOENT) return create_empty(path);
  }
  raise_open_failure(last_error, path);
}

FileDescriptor open_for_input(const std::string& path) {
  const int fd = open_existing(path, O_RDONLY);
  if (fd < 0) {
    const int error_number = errno;
    raise_open_failure(error_number, path);
  }
  return regular_file_only(FileDescriptor(fd));
}

}  // namespace merivol

#include "files/errno_codes-posix.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <string>

#include "files/path_names-posix.h"
#include "files/retry-posix.h"

namespace merivol {
namespace {

struct ErrnoCode {
  int error_number;
  ErrorCode code;
};

// Every errno value with a code; the ones mapped to "access denied" are listed so that the
// table names every failure we expect, although that is also the code for the rest.
constexpr ErrnoCode kErrnoCodes[] = {
    {ENOENT, ErrorCode::kFileNotFound},     {ENOTDIR, ErrorCode::kPathNotFound},
    {ELOOP, ErrorCode::kPathNotFound},      {ENAMETOOLONG, ErrorCode::kPathNotFound},
    {EMFILE, ErrorCode::kTooManyOpenFiles}, {ENFILE, ErrorCode::kTooManyOpenFiles},
    {EACCES, ErrorCode::kAccessDenied},     {EPERM, ErrorCode::kAccessDenied},
    {EISDIR, ErrorCode::kAccessDenied},     {EEXIST, ErrorCode::kAccessDenied},
    {ENOTEMPTY, ErrorCode::kAccessDenied},  {ENOSPC, ErrorCode::kAccessDenied},
    {EDQUOT, ErrorCode::kAccessDenied},     {EXDEV, ErrorCode::kRenameAcrossDrives},
    {EROFS, ErrorCode::kWriteProtected},    {ETXTBSY, ErrorCode::kWriteProtected},
    {EBUSY, ErrorCode::kWriteProtected},    {EAGAIN, ErrorCode::kWriteProtected},
    {ENXIO, ErrorCode::kNoSuchDevice},      {ENODEV, ErrorCode::kNoSuchDevice},
    {ESTALE, ErrorCode::kDriveNotReady},    {ENOTCONN, ErrorCode::kDriveNotReady},
    {ETIMEDOUT, ErrorCode::kDriveNotReady}, {EIO, ErrorCode::kMediaFault},
    {ENOMEM, ErrorCode::kOutOfMemory},      {EBADF, ErrorCode::kInternalFailure},
    {EINVAL, ErrorCode::kInternalFailure},  {EFAULT, ErrorCode::kInternalFailure},
};

bool is_directory(int directory, const std::string& path) {
  struct stat status {};
  return retry_on_interrupt([&] { return ::fstatat(directory, path.c_str(), &status, 0); }) == 0 &&
         S_ISDIR(status.st_mode);
}

}  // namespace

ErrorCode code_for_errno(int error_number) {
  // The first match wins, so if a platform gives two of these names the same number, the earlier
  // row decides.
  for (const ErrnoCode& entry : kErrnoCodes) {
    if (entry.error_number == error_number) return entry.code;
  }
  return ErrorCode::kAccessDenied;
}

ErrorCode code_for_name_failure(int error_number, std::string_view name, int directory) {
  if (error_number == ENOENT && !is_directory(directory, parent_directory(name))) {
    return ErrorCode::kPathNotFound;
  }
  return code_for_errno(error_number);
}

void raise_errno(int error_number) { raise(code_for_errno(error_number), error_number); }

void raise_name_failure(int error_number, std::string_view name, int directory) {
  raise(code_for_name_failure(error_number, name, directory), error_number);
}

void raise_last_errno() {
  const int error_number = errno;
  raise_errno(error_number);
}

}  // namespace merivol

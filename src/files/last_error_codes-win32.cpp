#include "files/last_error_codes-win32.h"

#include <windows.h>

namespace merivol {
namespace {

struct LastErrorCode {
  DWORD error;
  ErrorCode code;
};

// Every system error with a code. Errors 1 to 36 are the numbers DOS gave the same failures,
// so most rows name their failure twice. The ones mapped to "access denied" are listed so that
// the table names every failure we expect, although that is also the code for the rest.
constexpr LastErrorCode kLastErrorCodes[] = {
    {ERROR_FILE_NOT_FOUND, ErrorCode::kFileNotFound},
    {ERROR_NO_MORE_FILES, ErrorCode::kFileNotFound},
    {ERROR_PATH_NOT_FOUND, ErrorCode::kPathNotFound},
    // A name the file system cannot hold (a wildcard, a quote, a colon, too long) names no
    // directory entry, as on Linux a name too long for the system does.
    {ERROR_INVALID_NAME, ErrorCode::kPathNotFound},
    {ERROR_BAD_PATHNAME, ErrorCode::kPathNotFound},
    {ERROR_FILENAME_EXCED_RANGE, ErrorCode::kPathNotFound},
    {ERROR_DIRECTORY, ErrorCode::kPathNotFound},
    {ERROR_BAD_NETPATH, ErrorCode::kPathNotFound},
    {ERROR_BAD_NET_NAME, ErrorCode::kPathNotFound},
    {ERROR_TOO_MANY_OPEN_FILES, ErrorCode::kTooManyOpenFiles},
    {ERROR_ACCESS_DENIED, ErrorCode::kAccessDenied},
    {ERROR_INVALID_FUNCTION, ErrorCode::kAccessDenied},
    {ERROR_CURRENT_DIRECTORY, ErrorCode::kAccessDenied},
    {ERROR_FILE_EXISTS, ErrorCode::kAccessDenied},
    {ERROR_ALREADY_EXISTS, ErrorCode::kAccessDenied},
    {ERROR_DIR_NOT_EMPTY, ErrorCode::kAccessDenied},
    {ERROR_CANNOT_MAKE, ErrorCode::kAccessDenied},
    {ERROR_DISK_FULL, ErrorCode::kAccessDenied},
    {ERROR_HANDLE_DISK_FULL, ErrorCode::kAccessDenied},
    {ERROR_INVALID_DRIVE, ErrorCode::kNoSuchDevice},
    {ERROR_BAD_UNIT, ErrorCode::kNoSuchDevice},
    {ERROR_DEV_NOT_EXIST, ErrorCode::kNoSuchDevice},
    {ERROR_NOT_SAME_DEVICE, ErrorCode::kRenameAcrossDrives},
    {ERROR_WRITE_PROTECT, ErrorCode::kWriteProtected},
    {ERROR_SHARING_VIOLATION, ErrorCode::kWriteProtected},
    {ERROR_LOCK_VIOLATION, ErrorCode::kWriteProtected},
    {ERROR_NOT_READY, ErrorCode::kDriveNotReady},
    // A network drive whose server has gone, as a stale NFS handle is on Linux.
    {ERROR_NETNAME_DELETED, ErrorCode::kDriveNotReady},
    {ERROR_UNEXP_NET_ERR, ErrorCode::kDriveNotReady},
    {ERROR_SEM_TIMEOUT, ErrorCode::kDriveNotReady},
    {ERROR_CRC, ErrorCode::kMediaFault},
    {ERROR_SEEK, ErrorCode::kMediaFault},
    {ERROR_NOT_DOS_DISK, ErrorCode::kMediaFault},
    {ERROR_SECTOR_NOT_FOUND, ErrorCode::kMediaFault},
    {ERROR_WRITE_FAULT, ErrorCode::kMediaFault},
    {ERROR_READ_FAULT, ErrorCode::kMediaFault},
    {ERROR_IO_DEVICE, ErrorCode::kMediaFault},
    {ERROR_GEN_FAILURE, ErrorCode::kDeviceFailure},
    {ERROR_NOT_ENOUGH_MEMORY, ErrorCode::kOutOfMemory},
    {ERROR_OUTOFMEMORY, ErrorCode::kOutOfMemory},
    {ERROR_INVALID_HANDLE, ErrorCode::kInternalFailure},
    {ERROR_BAD_FORMAT, ErrorCode::kInternalFailure},
    {ERROR_INVALID_ACCESS, ErrorCode::kInternalFailure},
    {ERROR_INVALID_DATA, ErrorCode::kInternalFailure},
    {ERROR_BAD_COMMAND, ErrorCode::kInternalFailure},
    {ERROR_BAD_LENGTH, ErrorCode::kInternalFailure},
    {ERROR_INVALID_PARAMETER, ErrorCode::kInternalFailure},
};

}  // namespace

ErrorCode code_for_last_error(unsigned long error) {
  for (const LastErrorCode& entry : kLastErrorCodes) {
    if (entry.error == error) return entry.code;
  }
  return ErrorCode::kAccessDenied;
}

void raise_last_error(unsigned long error) {
  raise(code_for_last_error(error), static_cast<HostError>(error));
}

void raise_last_error() { raise_last_error(GetLastError()); }

}  // namespace merivol

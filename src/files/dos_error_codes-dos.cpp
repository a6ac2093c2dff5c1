#include "files/dos_error_codes-dos.h"

#include "files/device_failures-dos.h"

namespace merivol {
namespace {

struct DosErrorCode {
  std::uint16_t error;
  ErrorCode code;
};

// DOS's error codes by their numbers. Those mapped to "access denied" are listed so that the
// table names every failure a file call can meet, although that is also the code for the rest.
constexpr DosErrorCode kDosErrorCodes[] = {
    {1, ErrorCode::kAccessDenied},         // invalid function
    {2, ErrorCode::kFileNotFound},         // file not found
    {3, ErrorCode::kPathNotFound},         // path not found
    {4, ErrorCode::kTooManyOpenFiles},     // too many open files, no handle left
    {5, ErrorCode::kAccessDenied},         // access denied
    {6, ErrorCode::kInternalFailure},      // invalid handle
    {8, ErrorCode::kOutOfMemory},          // insufficient memory
    {11, ErrorCode::kInternalFailure},     // invalid format
    {12, ErrorCode::kInternalFailure},     // invalid access code
    {13, ErrorCode::kInternalFailure},     // invalid data
    {15, ErrorCode::kNoSuchDevice},        // invalid drive
    {16, ErrorCode::kAccessDenied},        // attempt to remove the current directory
    {17, ErrorCode::kRenameAcrossDrives},  // not the same device
    {18, ErrorCode::kFileNotFound},        // no more files
    {19, ErrorCode::kWriteProtected},      // disk write-protected
    {20, ErrorCode::kNoSuchDevice},        // unknown unit
    {21, ErrorCode::kDriveNotReady},       // drive not ready
    {22, ErrorCode::kInternalFailure},     // unknown command
    {23, ErrorCode::kMediaFault},          // data error (CRC)
    {24, ErrorCode::kInternalFailure},     // bad request structure length
    {25, ErrorCode::kMediaFault},          // seek error
    {26, ErrorCode::kMediaFault},          // unknown media type
    {27, ErrorCode::kMediaFault},          // sector not found
    {29, ErrorCode::kMediaFault},          // write fault
    {30, ErrorCode::kMediaFault},          // read fault
    {31, ErrorCode::kDeviceFailure},       // general failure
    {32, ErrorCode::kWriteProtected},      // sharing violation
    {33, ErrorCode::kWriteProtected},      // lock violation
    {80, ErrorCode::kAccessDenied},        // file exists
    {82, ErrorCode::kAccessDenied},        // cannot make the directory entry
};

// The call was failed by the device-failure handler (files/device_failures-dos.cpp).
constexpr std::uint16_t kFailedByDeviceHandler = 83;

}  // namespace

ErrorCode code_for_dos_error(std::uint16_t error) {
  for (const DosErrorCode& entry : kDosErrorCodes) {
    if (entry.error == error) return entry.code;
  }
  return ErrorCode::kAccessDenied;
}

std::uint16_t dos_error_cause(std::uint16_t error) {
  return error == kFailedByDeviceHandler ? last_device_failure() : error;
}

void raise_dos_error(std::uint16_t error) {
  const std::uint16_t cause = dos_error_cause(error);
  raise(code_for_dos_error(cause), static_cast<HostError>(cause));
}

}  // namespace merivol

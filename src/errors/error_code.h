#pragma once

#include <cstdint>

namespace merivol {

// The number that names a failure. It is the whole report: no text belongs to any code.
enum class ErrorCode : std::uint8_t {
  kIllegalArgument = 5,         // the console: a colour or a position out of range
  kOutOfMemory = 7,             // no memory for an open file or a line
  kLineTooLong = 15,            // a line of the configuration file over 32,750 bytes
  kInternalFailure = 51,        // a request the file system calls malformed
  kFileNumberNotOpen = 52,      // at_end, read_line or file_length on a free number
  kFileNotFound = 53,           // the name names no file
  kWrongDeviceUse = 54,         // a device name, or something that is not a regular file
  kFileNumberAlreadyOpen = 55,  // an open on a number that is in use
  kDeviceFailure = 57,          // a general failure of a device
  kNewNameInUse = 58,           // a rename refused, above all because the new name exists
  kReadPastEnd = 62,            // read_line with no byte left
  kBadFileName = 64,            // an empty name, a wildcard, a NUL byte, or too long
  kTooManyOpenFiles = 67,       // no free file descriptor
  kNoSuchDevice = 68,           // no such drive or unit
  kWriteProtected = 70,         // read-only file system, busy file, lock
  kDriveNotReady = 71,          // the storage is gone or does not answer
  kMediaFault = 72,             // an I/O error
  kRenameAcrossDrives = 74,     // the new name lies on another file system
  kAccessDenied = 75,           // permission, or any failure without a code of its own
  kPathNotFound = 76,           // a directory of the name does not exist
};

constexpr unsigned code_number(ErrorCode code) { return static_cast<unsigned>(code); }

}  // namespace merivol

#pragma once

#include <fcntl.h>

#include <string_view>

#include "errors/failure.h"

// The one table from errno values to error codes, and the rules that refine it for a name.
namespace merivol {

// The code for a failure the system reported with `error_number`. ENOENT gives "file not
// found"; anything without a code of its own gives "access denied".
ErrorCode code_for_errno(int error_number);

// The code for a failed call on the file `name` (relative to `directory`, as the *at() calls
// take it): as code_for_errno, except that ENOENT gives "path not found" when the directory
// that should hold the name does not exist.
ErrorCode code_for_name_failure(int error_number, std::string_view name, int directory = AT_FDCWD);

// Raise those codes with the errno value beside them.
[[noreturn]] void raise_errno(int error_number);
[[noreturn]] void raise_name_failure(int error_number, std::string_view name,
                                     int directory = AT_FDCWD);
// Raises the code of the failure the last system call reported in errno.
[[noreturn]] void raise_last_errno();

}  // namespace merivol

#pragma once

#include "errors/failure.h"

// The one table from the system's error numbers (GetLastError) to error codes.
namespace merivol {

// The code for a failure the system reported as `error`. ERROR_FILE_NOT_FOUND gives "file
// not found"; anything without a code of its own gives "access denied".
ErrorCode code_for_last_error(unsigned long error);

// Raises the code for `error`, keeping the number beside it.
[[noreturn]] void raise_last_error(unsigned long error);
// Raises the code of the failure the last system call of this thread reported.
[[noreturn]] void raise_last_error();

}  // namespace merivol

#pragma once

#include <string_view>

#include "errors/error_code.h"

// The one table from errno values to error codes, and the rules that refine it for a name.
namespace merivol {

// The code for a failure the system reported with `error_number`. ENOENT gives "file not
// found"; anything without a code of its own gives "access denied".
ErrorCode code_for_errno(int error_number);

// The code for a failed call on the file `name`: as code_for_errno, except that ENOENT gives
// "path not found" when the directory that should hold the name does not exist.
ErrorCode code_for_name_failure(int error_number, std::string_view name);

}  // namespace merivol

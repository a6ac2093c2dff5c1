#pragma once

#include "errors/error_code.h"

namespace merivol {

// A rename reports a general refusal as "new name in use": on every host the usual cause of
// a refused rename is a new name that exists already.
constexpr ErrorCode as_rename_failure(ErrorCode code) {
  return code == ErrorCode::kAccessDenied ? ErrorCode::kNewNameInUse : code;
}

}  // namespace merivol

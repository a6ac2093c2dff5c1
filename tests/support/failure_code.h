#pragma once

#include "errors/error_code.h"

namespace merivol::testing {

// The code an operation fails with, or 0 when it succeeds.
template <typename Operation>
unsigned failure_code(Operation&& operation) {
  try {
    operation();
  } catch (const OperationFailure& failure) {
    return code_number(failure.code);
  }
  return 0;
}

}  // namespace merivol::testing

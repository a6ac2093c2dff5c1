#pragma once

#include "errors/failure.h"

namespace merivol::testing {

// The code an operation fails with, or 0 when it succeeds.
template <typename Operation>
unsigned failure_code(Operation&& operation) {
  try {
    operation();
  } catch (const RunTimeError& failure) {
    return code_number(failure.code);
  }
  return 0;
}

}  // namespace merivol::testing

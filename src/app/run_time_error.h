#pragma once

#include <cstdint>

#include "errors/error_code.h"

namespace merivol {

// The number of the call site in the run sequence from which an operation was called.
using ProgramCounter = std::uint32_t;

// The failure that ends a run: what failed, and from where it was called. Only the fatal
// error report catches it.
struct RunTimeError {
  ErrorCode code;
  ProgramCounter program_counter;
  friend constexpr bool operator==(const RunTimeError&, const RunTimeError&) = default;
};

// Runs one operation on behalf of call site `pc`: a failure of the operation leaves as a
// RunTimeError that names the site.
template <typename Operation>
decltype(auto) at(ProgramCounter pc, Operation&& operation) {
  try {
    return operation();
  } catch (const OperationFailure& failure) {
    throw RunTimeError{failure.code, pc};
  }
}

}  // namespace merivol

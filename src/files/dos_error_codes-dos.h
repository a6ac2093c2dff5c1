#pragma once

#include <cstdint>

#include "errors/failure.h"

// The one table from DOS's error codes (the AX of a failed INT 21h call) to error codes.
namespace merivol {

// What a failed call's error code tells: the code itself, or for a call that the device-failure
// handler failed (83), the device failure DOS reported to it.
std::uint16_t dos_error_cause(std::uint16_t error);

// The code for the failure DOS reported as `error`, after dos_error_cause. Anything without a
// code of its own gives "access denied".
ErrorCode code_for_dos_error(std::uint16_t error);

// Raises the code for the cause of `error`, keeping that number beside it.
[[noreturn]] void raise_dos_error(std::uint16_t error);

}  // namespace merivol

#pragma once

#include "errors/failure.h"

// On DOS a failure cannot be thrown: raise() calls the fatal error report straight away,
// which the process frame names here once the console and the files are set up.
namespace merivol {

// Writes the error line and ends the process; it does not come back.
using FailureReport = void (*)(const RunTimeError& error);

void send_failures_to(FailureReport report);

}  // namespace merivol

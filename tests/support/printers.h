/*
 * Gives GoogleTest readable text for error codes, run-time errors and run outcomes. It finds these
 * overloads by argument-dependent lookup, which is why they stand in merivol and not in
 * merivol::testing.
 */
#pragma once

// How GoogleTest shows the program's values in a failure message.
#include <ostream>

#include "app/run_outcome.h"
#include "errors/error_code.h"
#include "errors/failure.h"

namespace merivol {

inline void PrintTo(ErrorCode code, std::ostream* out) { *out << "code " << code_number(code); }

inline void PrintTo(const RunTimeError& error, std::ostream* out) {
  *out << "Error " << code_number(error.code) << " at pgm-ctr: " << error.program_counter;
  // The host's own error number appears only when there is one.
  if (error.host_error != kNoHostError) *out << " (host error " << error.host_error << ")";
}

inline void PrintTo(const RunOutcome& outcome, std::ostream* out) {
  // Only a rotation has a count to show.
  switch (outcome.kind) {
    case RunOutcome::Kind::kRotated:
      *out << "rotated " << outcome.rotated_count;
      return;
    case RunOutcome::Kind::kTooFewFiles:
      *out << "too few files";
      return;
    case RunOutcome::Kind::kNoConfigFile:
      *out << "no configuration file";
      return;
  }
}

}  // namespace merivol

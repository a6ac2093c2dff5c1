#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "app/run_outcome.h"
#include "errors/failure.h"

namespace merivol::testing {

// What a run of the run sequence showed: the outcome it reached, or the error it left with.
struct RecordedRun {
  bool screen_drawn = false;
  std::optional<RunOutcome> outcome;
  std::optional<RunTimeError> error;
};

// Runs the run sequence with the real file services in the current directory.
RecordedRun run_with_real_files(std::string_view command_tail);

}  // namespace merivol::testing

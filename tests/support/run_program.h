#pragma once

#include <string>

#include "support/child_process.h"

namespace merivol::testing {

// What a program run without a terminal wrote and how it ended.
struct ProgramRun {
  ChildExit exit;
  std::string standard_output;  // empty when the command sends it to a file
  std::string standard_error;
};

// Runs the program in a new session with no controlling terminal: standard input is
// /dev/null, standard output and standard error are captured.
ProgramRun run_without_terminal(const ChildCommand& command);

}  // namespace merivol::testing

#pragma once

#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace merivol::testing {

// The program under test, run in `dir` with the given command-line arguments.
inline ChildCommand merivol_command(const TempDir& dir, std::vector<std::string> arguments = {}) {
  ChildCommand command;
  command.program = MERIVOL_BINARY;
  command.arguments = std::move(arguments);
  command.working_directory = dir.path();
  return command;
}

}  // namespace merivol::testing

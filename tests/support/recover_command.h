#pragma once

#include <string>
#include <vector>

#include "support/merivol_command.h"

namespace merivol::testing {

// merivol-recover, run in `dir` with the given command-line arguments.
inline ChildCommand recover_command(const TempDir& dir, std::vector<std::string> arguments = {}) {
  ChildCommand command = merivol_command(dir, std::move(arguments));
  command.program = MERIVOL_RECOVER_BINARY;
  return command;
}

}  // namespace merivol::testing

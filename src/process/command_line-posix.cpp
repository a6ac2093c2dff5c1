#include "process/command_line.h"

#include "app/command_tail.h"

namespace merivol {

// The shell has split the command line into arguments; they are joined again.
std::string host_command_tail(int argc, const char* const* argv) {
  return command_tail_from_arguments(argc, argv);
}

std::optional<std::string> host_option_word(int argc, const char* const* argv) {
  if (argc != 2) return std::nullopt;
  return argv[1];
}

}  // namespace merivol

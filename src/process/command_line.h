#pragma once

#include <optional>
#include <string>

namespace merivol {

// The command tail of this process: the text typed after the program name, as the host hands
// it over (command_line-posix.cpp, command_line-win32.cpp).
std::string host_command_tail(int argc, const char* const* argv);

// What may be an option such as --help: on Linux the only argument, when there is exactly
// one; on Windows the command tail without its leading and trailing blanks. Nothing when the
// command line cannot hold one.
std::optional<std::string> host_option_word(int argc, const char* const* argv);

}  // namespace merivol

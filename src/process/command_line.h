#pragma once

#include <string>

namespace merivol {

// The command tail of this process: the text typed after the program name, as the host hands
// it over (command_line-posix.cpp, command_line-win32.cpp).
std::string host_command_tail(int argc, const char* const* argv);

}  // namespace merivol

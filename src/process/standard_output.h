#pragma once

#include <string_view>

namespace merivol {

// Writes `text` to the process's standard output, whatever it is (a terminal, a file, a
// pipe). A failure is dropped; with DeviceFailureHandling begun, a reader that has gone away
// does not end the process: the exit status stays 0. One implementation per host
// (standard_output-posix.cpp, standard_output-win32.cpp).
void write_standard_output(std::string_view text);
// The same for standard error.
void write_standard_error(std::string_view text);

}  // namespace merivol

#pragma once

#include <cstddef>
#include <string_view>

namespace merivol {

// Writes `text` to the process's standard output, whatever it is (a terminal, a file, a
// pipe). A failure is dropped; with DeviceFailureHandling begun, a reader that has gone away
// does not end the process: the exit status stays 0. One implementation per host
// (standard_output-posix.cpp, standard_output-win32.cpp).
void write_standard_output(std::string_view text);
// The same for standard error.
void write_standard_error(std::string_view text);

// The columns of the terminal (on Windows, the console) that standard output shows on, where
// a longer line wraps; 0 when it goes to a file or a pipe.
std::size_t standard_output_columns();
// The same for standard error.
std::size_t standard_error_columns();

}  // namespace merivol

/*
 * Writes text to the standard output and error handles, asking Windows for the handle at each
 * call.
 */
#include "process/standard_output.h"

#include <windows.h>

#include "console/text_stream-win32.h"

namespace merivol {

void write_standard_output(std::string_view text) {
  write_windows_text(GetStdHandle(STD_OUTPUT_HANDLE), text);
}

void write_standard_error(std::string_view text) {
  write_windows_text(GetStdHandle(STD_ERROR_HANDLE), text);
}

}  // namespace merivol

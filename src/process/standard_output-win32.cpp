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

namespace {

// The console wraps at the width of its screen buffer, which may be wider than the window.
std::size_t console_columns(DWORD stream) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(GetStdHandle(stream), &info) || info.dwSize.X <= 0) return 0;
  return static_cast<std::size_t>(info.dwSize.X);
}

}  // namespace

std::size_t standard_output_columns() { return console_columns(STD_OUTPUT_HANDLE); }

std::size_t standard_error_columns() { return console_columns(STD_ERROR_HANDLE); }

}  // namespace merivol

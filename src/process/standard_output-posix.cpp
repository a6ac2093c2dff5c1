#include "process/standard_output.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include "console/terminal-posix.h"

namespace merivol {

// A reader that has gone away ends no process: DeviceFailureHandling (files/device_failures.h)
// has SIGPIPE ignored before the first write.
void write_standard_output(std::string_view text) { write_all(STDOUT_FILENO, text); }

void write_standard_error(std::string_view text) { write_all(STDERR_FILENO, text); }

namespace {

std::size_t terminal_columns(int descriptor) {
  winsize size{};
  if (!::isatty(descriptor) || ::ioctl(descriptor, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

}  // namespace

std::size_t standard_output_columns() { return terminal_columns(STDOUT_FILENO); }

std::size_t standard_error_columns() { return terminal_columns(STDERR_FILENO); }

}  // namespace merivol

#include "process/standard_output.h"

#include <unistd.h>

#include "console/terminal-posix.h"

namespace merivol {

// A reader that has gone away ends no process: DeviceFailureHandling (files/device_failures.h)
// has SIGPIPE ignored before the first write.
void write_standard_output(std::string_view text) { write_all(STDOUT_FILENO, text); }

void write_standard_error(std::string_view text) { write_all(STDERR_FILENO, text); }

}  // namespace merivol

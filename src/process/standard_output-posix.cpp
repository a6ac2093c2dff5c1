#include "process/standard_output.h"

#include <signal.h>
#include <unistd.h>

#include "console/terminal-posix.h"

namespace merivol {

void write_standard_output(std::string_view text) {
  ::signal(SIGPIPE, SIG_IGN);
  write_all(STDOUT_FILENO, text);
}

void write_standard_error(std::string_view text) {
  ::signal(SIGPIPE, SIG_IGN);
  write_all(STDERR_FILENO, text);
}

}  // namespace merivol

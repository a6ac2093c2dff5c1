#include "files/device_failures.h"

#include <signal.h>

namespace merivol {
namespace {

// One handling per process, as there is one SIGPIPE.
struct sigaction previous_pipe_handling {};
bool pipe_handling_changed = false;

}  // namespace

// A terminal or pipe that goes away gives write errors, which are ignored, instead of
// killing the process with SIGPIPE.
void DeviceFailureHandling::begin() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  pipe_handling_changed = sigaction(SIGPIPE, &ignore, &previous_pipe_handling) == 0;
}

void DeviceFailureHandling::end() {
  if (pipe_handling_changed) sigaction(SIGPIPE, &previous_pipe_handling, nullptr);
  pipe_handling_changed = false;
}

}  // namespace merivol

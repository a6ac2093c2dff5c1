/*
 * Ignores SIGPIPE from begin to end, keeping the earlier handling so that end restores it only
 * after a successful begin.
 */
#include "files/device_failures.h"

namespace merivol {

void DeviceFailureHandling::begin() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  active_ = sigaction(SIGPIPE, &ignore, &previous_) == 0;
}

void DeviceFailureHandling::end() {
  if (active_) sigaction(SIGPIPE, &previous_, nullptr);
  active_ = false;
}

}  // namespace merivol

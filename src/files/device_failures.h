#pragma once

#include <signal.h>

namespace merivol {

// A failing device must never stop or hold up the run: a terminal or pipe that goes away
// gives write errors, which are ignored, instead of killing the process with SIGPIPE.
class DeviceFailureHandling {
 public:
  void begin();
  // Puts back the handling the process started with.
  void end();

 private:
  struct sigaction previous_ {};
  bool active_ = false;
};

}  // namespace merivol

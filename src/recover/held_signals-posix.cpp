#include "recover/held_signals.h"

#include <signal.h>

#include <atomic>

#include "console/break_key.h"
#include "process/termination.h"

namespace merivol::recover {
namespace {

// merivol's own handling: SIGTERM, SIGHUP and SIGQUIT through process/termination.h, and
// SIGINT through the break key, whose request nothing but the end looks at.
std::atomic<bool> interrupted{false};
BreakKey break_key;

}  // namespace

void hold_break_and_termination() {
  hold_termination_signals();
  break_key.watch(interrupted);
}

void end_by_held_break_or_termination() {
  // SIGINT gets back the handling it had, which was the default one unless it was ignored,
  // and then a break key that came ends the process as Ctrl+C does.
  break_key.stop();
  end_by_held_termination_signal();
  if (interrupted.load()) ::raise(SIGINT);
}

}  // namespace merivol::recover

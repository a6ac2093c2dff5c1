#include "recover/held_signals.h"

#include <atomic>

#include "console/break_key.h"
#include "process/termination.h"

namespace merivol::recover {
namespace {

// merivol's own handling: the termination signals (on Windows the console's close, logoff and
// shutdown events) through process/termination.h, and the break key, whose request nothing
// but the end looks at.
std::atomic<bool> interrupted{false};
BreakKey break_key;

}  // namespace

void hold_break_and_termination() {
  hold_termination_signals();
  break_key.watch(interrupted);
}

void end_by_held_break_or_termination() {
  // The key gets back the handling it had, which was the system's own unless it was ignored.
  break_key.stop();
  end_by_held_termination_signal();
  if (interrupted.load()) end_as_the_break_key_does();
}

}  // namespace merivol::recover

#include "recover/held_signals.h"

#include <windows.h>

#include <atomic>

#include "console/break_key.h"
#include "process/termination.h"

namespace merivol::recover {
namespace {

// merivol's own handling: the console's close, logoff and shutdown events through
// process/termination.h, and Ctrl+C and Ctrl+Break through the break key, whose request
// nothing but the end looks at.
std::atomic<bool> interrupted{false};
BreakKey break_key;

}  // namespace

void hold_break_and_termination() {
  hold_termination_signals();
  break_key.watch(interrupted);
}

void end_by_held_break_or_termination() {
  break_key.stop();
  end_by_held_termination_signal();
  // As the system's own handling of Ctrl+C ends a console program.
  if (interrupted.load()) ExitProcess(STATUS_CONTROL_C_EXIT);
}

}  // namespace merivol::recover

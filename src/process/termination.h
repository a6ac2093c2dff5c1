#pragma once

#include "console/console_screen.h"

namespace merivol {

// SIGTERM, SIGHUP and SIGQUIT (a closed terminal, a `kill`, Ctrl+\), and on Windows the
// console's close, logoff and shutdown events, must neither cut the rename chain short nor
// leave the terminal with a hidden cursor. While they are held, each one is only recorded and
// asks the console for a break, so the run stops at its next line of screen output, which
// comes after the last rename. Once the terminal has been handed over, the process ends by
// the recorded signal's own default action, so the parent sees it. A signal that was ignored
// when the process started stays ignored.
//
// On Linux every other signal that someone else can send and whose default action ends the
// process (SIGUSR1, SIGUSR2, SIGALRM, the real-time signals, ...) is blocked over the same
// stretch: it breaks nothing, the run goes on to its end, and once the terminal has been
// handed over it ends the process by its default action. SIGKILL cannot be held.

// Records the three signals, and blocks the others, from now on. Called before the console
// takes the terminal over, so that no moment of the run is left to their default action.
void hold_termination_signals();

// From now on a held signal also sets the break request of `screen`; one that came before
// sets it at once. `screen` must outlive the process.
void break_on_termination_signal(ConsoleScreen& screen);

// The terminal has been handed over: ends the process by the signal that was held, if any,
// and by any of the three that arrives from now on; then unblocks the others, so that one that
// came meanwhile ends the process by its default action. Returns when none came.
void end_by_held_termination_signal();

}  // namespace merivol

#pragma once

// The break key (Ctrl+C) and the termination signals must never cut a sequence of renames
// short. While they are held each one is only recorded; once the sequence is done, the
// process ends by the one that came, as it would have at once, so that a script or a shell
// sees it. On Linux every other signal that someone else can send and whose default action
// ends the process (SIGUSR1, SIGALRM, ...) is blocked over the same stretch and ends the
// process by that action once the sequence is done (process/termination.h). Before they are
// held a signal ends the process at once: nothing has been renamed then.
namespace merivol::recover {

void hold_break_and_termination();

// Returns when none came.
void end_by_held_break_or_termination();

// Ends the process as the break key does when nothing holds it (unless the key was ignored
// when the process started); one implementation per host
// (held_signals-posix.cpp, held_signals-win32.cpp).
void end_as_the_break_key_does();

}  // namespace merivol::recover

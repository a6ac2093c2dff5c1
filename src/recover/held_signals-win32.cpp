#include "recover/held_signals.h"

#include <windows.h>

namespace merivol::recover {

// As the system's own handling of Ctrl+C ends a console program.
void end_as_the_break_key_does() { ExitProcess(STATUS_CONTROL_C_EXIT); }

}  // namespace merivol::recover

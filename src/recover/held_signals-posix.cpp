#include "recover/held_signals.h"

#include <signal.h>

namespace merivol::recover {

// SIGINT has its own handling back: the process ends as Ctrl+C ends it.
void end_as_the_break_key_does() { ::raise(SIGINT); }

}  // namespace merivol::recover

#include "console/break_stop.h"

namespace merivol {

// Thrown through the run sequence, which catches nothing, to the process frame.
void stop_for_break() { throw BreakStop{}; }

}  // namespace merivol

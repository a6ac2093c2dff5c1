#pragma once

// On DOS a break stop cannot be thrown: stop_for_break() calls the normal end of the process
// straight away, which the process frame names here once the console and the files are set up.
namespace merivol {

// Ends the process as a normal end; it does not come back.
using BreakEnd = void (*)();

void send_break_stops_to(BreakEnd end);

}  // namespace merivol

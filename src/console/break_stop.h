#pragma once

namespace merivol {

// What print_line raises when it acts on a break request. Nothing catches it but the process
// frame, which then ends the run as a normal end.
struct BreakStop {};

// Leaves the run for its normal end, from print_line on a break request. It does not come
// back. How it travels is the host's: a hosted build throws BreakStop to the process frame
// (console/break_stop-hosted.cpp).
[[noreturn]] void stop_for_break();

}  // namespace merivol

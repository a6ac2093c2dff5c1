#pragma once

namespace merivol {

// Thrown by print_line when it acts on a break request. Nothing catches it but the process
// frame, which then ends the run as a normal end.
struct BreakStop {};

}  // namespace merivol

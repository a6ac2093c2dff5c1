#include "process/termination.h"

// DOS sends a program no signals: nothing can end it from outside but the break key, which
// console/break_key-dos.cpp turns into a break request, and a reset.
namespace merivol {

void hold_termination_signals() {}

void break_on_termination_signal(ConsoleScreen&) {}

void end_by_held_termination_signal() {}

}  // namespace merivol

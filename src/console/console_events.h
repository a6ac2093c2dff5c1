#pragma once

namespace merivol {

// What the program does with an event a Windows console sends it.
enum class ConsoleEventHandling {
  kBreakRequest,         // the break key: acted on at the next line of screen output
  kHeldUntilHandedOver,  // the console or the session ends: the process ends once the chain
                         // is done and the console is handed over
  kSystemDefault,        // left to the system's own handling
};

// The handling of the event the console numbers `event` (CTRL_C_EVENT is 0, CTRL_BREAK_EVENT
// 1, CTRL_CLOSE_EVENT 2, CTRL_LOGOFF_EVENT 5, CTRL_SHUTDOWN_EVENT 6). Ctrl+C is a break
// request as Ctrl+Break is: it is the key a console user presses to stop a program, and
// either way nothing stops the rename chain part-way.
ConsoleEventHandling handling_of_console_event(unsigned long event);

}  // namespace merivol

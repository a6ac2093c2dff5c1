/*
 * Maps a console event number to its handling by a linear search of a constant table, so giving
 * another event its own handling takes one more row.
 */
#include "console/console_events.h"

namespace merivol {
namespace {

struct ConsoleEventEntry {
  unsigned long event;
  ConsoleEventHandling handling;
};

constexpr ConsoleEventEntry kConsoleEvents[] = {
    {0, ConsoleEventHandling::kBreakRequest},         // CTRL_C_EVENT
    {1, ConsoleEventHandling::kBreakRequest},         // CTRL_BREAK_EVENT
    {2, ConsoleEventHandling::kHeldUntilHandedOver},  // CTRL_CLOSE_EVENT
    {5, ConsoleEventHandling::kHeldUntilHandedOver},  // CTRL_LOGOFF_EVENT
    {6, ConsoleEventHandling::kHeldUntilHandedOver},  // CTRL_SHUTDOWN_EVENT
};

}  // namespace

ConsoleEventHandling handling_of_console_event(unsigned long event) {
  for (const ConsoleEventEntry& entry : kConsoleEvents) {
    if (entry.event == event) return entry.handling;
  }
  // Numbers without a row, such as 3, are left to the system.
  return ConsoleEventHandling::kSystemDefault;
}

}  // namespace merivol

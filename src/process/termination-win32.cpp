#include "process/termination.h"

#include <windows.h>

#include <atomic>

#include "console/console_events.h"

namespace merivol {
namespace {

// Shared with the console's handler thread. The first event is the one the process ends by.
std::atomic<bool> event_held{false};
std::atomic<ConsoleScreen*> screen_to_break{nullptr};
std::atomic<bool> console_given_back{false};
static_assert(std::atomic<bool>::is_always_lock_free);
static_assert(std::atomic<ConsoleScreen*>::is_always_lock_free);

// The exit code the system's own handling gives a process that a console event ends.
constexpr UINT kEndedByConsoleEvent = STATUS_CONTROL_C_EXIT;

// The system ends the process as soon as the handler returns, so the handler does not return
// until the main thread has ended the process itself, after the chain. Once the console is
// given back, an event is left to the system's own handling at once.
BOOL WINAPI on_console_event(DWORD event) {
  if (handling_of_console_event(event) != ConsoleEventHandling::kHeldUntilHandedOver) {
    return FALSE;
  }
  event_held.store(true);
  // Both sides store first and load second, so at least one of them sees the other: an event
  // is never left held after the end has looked for one.
  if (console_given_back.load()) return FALSE;
  if (ConsoleScreen* screen = screen_to_break.load()) screen->request_break();
  Sleep(INFINITE);
  return FALSE;
}

}  // namespace

void hold_termination_signals() { SetConsoleCtrlHandler(on_console_event, TRUE); }

void break_on_termination_signal(ConsoleScreen& screen) {
  screen_to_break.store(&screen);
  if (event_held.load()) screen.request_break();
}

void end_by_held_termination_signal() {
  console_given_back.store(true);
  if (event_held.load()) ExitProcess(kEndedByConsoleEvent);
}

}  // namespace merivol

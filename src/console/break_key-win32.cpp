#include "console/break_key.h"

#include <windows.h>

#include "console/console_events.h"

namespace merivol {
namespace {

// The console calls the handler on a thread of its own.
std::atomic<std::atomic<bool>*> watched_request{nullptr};
static_assert(std::atomic<std::atomic<bool>*>::is_always_lock_free);

BOOL WINAPI on_console_event(DWORD event) {
  if (handling_of_console_event(event) != ConsoleEventHandling::kBreakRequest) return FALSE;
  if (std::atomic<bool>* request = watched_request.load()) request->store(true);
  return TRUE;
}

}  // namespace

// A process started with Ctrl+C turned off (a new process group) gets no Ctrl+C event, and
// so keeps that choice; Ctrl+Break still reaches it.
void BreakKey::watch(std::atomic<bool>& request) {
  stop();
  watched_request.store(&request);
  watching_ = SetConsoleCtrlHandler(on_console_event, TRUE) != 0;
  if (!watching_) watched_request.store(nullptr);
}

// The console's handler list costs nothing to give back.
void BreakKey::disconnect() { stop(); }

void BreakKey::stop() {
  if (!watching_) return;
  SetConsoleCtrlHandler(on_console_event, FALSE);
  watched_request.store(nullptr);
  watching_ = false;
}

}  // namespace merivol

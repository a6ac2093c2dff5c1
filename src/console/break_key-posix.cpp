#include "console/break_key.h"

#include <signal.h>

namespace merivol {
namespace {

// Reached from the signal handler, so the pointer and the flags must be lock-free.
std::atomic<std::atomic<bool>*> watched_request{nullptr};
// An interrupt that came after the handler was set and before the request was connected.
std::atomic<bool> early_interrupt{false};
// SIGINT's handling before the watch, to give back; one watch at a time in the process.
struct sigaction previous_handling {};
static_assert(std::atomic<bool>::is_always_lock_free);
static_assert(std::atomic<std::atomic<bool>*>::is_always_lock_free);

extern "C" void on_interrupt(int) {
  if (std::atomic<bool>* request = watched_request.load()) {
    request->store(true);
  } else {
    early_interrupt.store(true);
  }
}

}  // namespace

void BreakKey::watch(std::atomic<bool>& request) {
  stop();
  early_interrupt.store(false);
  struct sigaction action {};
  action.sa_handler = on_interrupt;
  sigemptyset(&action.sa_mask);
  // The file services' system calls carry on after the key.
  action.sa_flags = SA_RESTART;
  // One call sets the handler and reports the handling it replaces.
  if (::sigaction(SIGINT, &action, &previous_handling) != 0) return;
  // Ignored by whoever started us (a background job of a shell without job control): the
  // interrupt key is meant for someone else, and that choice stands; an interrupt in
  // between was meant to be ignored too.
  if (previous_handling.sa_handler == SIG_IGN) {
    ::sigaction(SIGINT, &previous_handling, nullptr);
    return;
  }
  watched_request.store(&request);
  if (early_interrupt.exchange(false)) request.store(true);
  watching_ = true;
}

void BreakKey::disconnect() { watched_request.store(nullptr); }

void BreakKey::stop() {
  if (!watching_) return;
  ::sigaction(SIGINT, &previous_handling, nullptr);
  watched_request.store(nullptr);
  watching_ = false;
}

}  // namespace merivol

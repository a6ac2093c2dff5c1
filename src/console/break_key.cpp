#include "console/break_key.h"

namespace merivol {
namespace {

// Reached from the signal handler, so both the pointer and the flag must be lock-free.
std::atomic<std::atomic<bool>*> watched_request{nullptr};
static_assert(std::atomic<bool>::is_always_lock_free);
static_assert(std::atomic<std::atomic<bool>*>::is_always_lock_free);

extern "C" void on_interrupt(int) {
  if (std::atomic<bool>* request = watched_request.load()) request->store(true);
}

}  // namespace

void BreakKey::watch(std::atomic<bool>& request) {
  stop();
  struct sigaction current {};
  if (::sigaction(SIGINT, nullptr, &current) != 0) return;
  // Ignored by whoever started us (a background job of a shell without job control): the
  // interrupt key is meant for someone else, and that choice stands.
  if (current.sa_handler == SIG_IGN) return;
  watched_request.store(&request);
  struct sigaction action {};
  action.sa_handler = on_interrupt;
  sigemptyset(&action.sa_mask);
  // The file services' system calls carry on after the key.
  action.sa_flags = SA_RESTART;
  if (::sigaction(SIGINT, &action, &previous_) == 0) watching_ = true;
}

void BreakKey::stop() {
  if (!watching_) return;
  ::sigaction(SIGINT, &previous_, nullptr);
  watched_request.store(nullptr);
  watching_ = false;
}

}  // namespace merivol

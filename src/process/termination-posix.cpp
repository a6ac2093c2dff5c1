#include "process/termination.h"

#include <signal.h>

#include <atomic>

namespace merivol {
namespace {

constexpr int kTerminationSignals[] = {SIGTERM, SIGHUP, SIGQUIT};

// Shared with the signal handler, so lock-free atomics only. The first signal is the one
// the process ends by.
std::atomic<int> held_signal{0};
std::atomic<ConsoleScreen*> screen_to_break{nullptr};
std::atomic<bool> terminal_given_back{false};
static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<ConsoleScreen*>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);

// Async-signal-safe. Inside the handler of the same signal the raised one stays pending
// until the handler returns, and then the default action ends the process.
void end_by_default_action(int signal_number) {
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  ::sigaction(signal_number, &default_action, nullptr);
  ::raise(signal_number);
}

extern "C" void on_termination_signal(int signal_number) {
  int none = 0;
  held_signal.compare_exchange_strong(none, signal_number);
  // Both sides store first and load second, so at least one of them sees the other: a
  // signal is never left recorded after the end has looked for one.
  if (terminal_given_back.load()) {
    end_by_default_action(signal_number);
    return;
  }
  if (ConsoleScreen* screen = screen_to_break.load()) screen->request_break();
}

}  // namespace

void hold_termination_signals() {
  struct sigaction action {};
  action.sa_handler = on_termination_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;  // the file services' calls carry on after the signal
  for (const int signal_number : kTerminationSignals) {
    struct sigaction previous {};
    if (::sigaction(signal_number, &action, &previous) != 0) continue;
    // Ignored by whoever started us (nohup): that choice stands.
    if (previous.sa_handler == SIG_IGN) ::sigaction(signal_number, &previous, nullptr);
  }
}

void break_on_termination_signal(ConsoleScreen& screen) {
  screen_to_break.store(&screen);
  if (held_signal.load() != 0) screen.request_break();
}

void end_by_held_termination_signal() {
  terminal_given_back.store(true);
  if (const int signal_number = held_signal.load()) end_by_default_action(signal_number);
}

}  // namespace merivol

#include "process/termination.h"

#include <signal.h>

#include <atomic>

namespace merivol {
namespace {

constexpr int kTerminationSignals[] = {SIGTERM, SIGHUP, SIGQUIT};

// The other signals whose default action ends the process and that someone else sends: they
// are blocked rather than handled, one call for all of them, and stay pending until the
// terminal has been handed over. Those that report a fault of the process itself (SIGSEGV,
// SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT) cannot wait and are left alone; SIGPIPE is
// ignored by the device-failure handling; SIGKILL cannot be blocked.
sigset_t signals_blocked_until_handed_over() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal_number :
       {SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGIO, SIGXCPU, SIGXFSZ}) {
    sigaddset(&set, signal_number);
  }
  // Not every Unix has these (macOS has none of them, FreeBSD only the real-time signals).
#ifdef SIGPWR
  sigaddset(&set, SIGPWR);
#endif
#ifdef SIGSTKFLT
  sigaddset(&set, SIGSTKFLT);
#endif
#ifdef SIGRTMIN
  // The real-time signals the C library leaves to programs; the few below SIGRTMIN are its own.
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
    sigaddset(&set, signal_number);
  }
#endif
  return set;
}

// Shared with the signal handler, so lock-free atomics only. The first signal is the one
// the process ends by.
std::atomic<int> held_signal{0};
std::atomic<ConsoleScreen*> screen_to_break{nullptr};
std::atomic<bool> terminal_given_back{false};
// The signal mask before the block, given back at the end. Only the main thread uses these.
sigset_t mask_before_the_block;
bool others_blocked = false;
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
  const sigset_t block = signals_blocked_until_handed_over();
  others_blocked = ::sigprocmask(SIG_BLOCK, &block, &mask_before_the_block) == 0;
}

void break_on_termination_signal(ConsoleScreen& screen) {
  screen_to_break.store(&screen);
  if (held_signal.load() != 0) screen.request_break();
}

void end_by_held_termination_signal() {
  terminal_given_back.store(true);
  if (const int signal_number = held_signal.load()) end_by_default_action(signal_number);
  // A blocked signal that came meanwhile is delivered before this returns, and its default
  // action ends the process (unless whoever started us had it ignored).
  if (others_blocked) ::sigprocmask(SIG_SETMASK, &mask_before_the_block, nullptr);
  others_blocked = false;
}

}  // namespace merivol

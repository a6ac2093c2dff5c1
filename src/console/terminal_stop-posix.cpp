#include "console/terminal_stop-posix.h"

#include <cerrno>

#include "console/terminal-posix.h"
#include "console/terminal_requests-posix.h"

namespace merivol {
namespace {

std::atomic<TerminalStop*> watching_stop{nullptr};
static_assert(std::atomic<TerminalStop*>::is_always_lock_free);

extern "C" void handle_stop_signal(int) {
  const int saved_errno = errno;
  if (TerminalStop* stop = watching_stop.load()) stop->on_stop_signal();
  errno = saved_errno;
}

sigset_t just_the_stop_signal() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  return set;
}

// Stops the process by SIGTSTP's own action, as Ctrl+Z does without a handler, and returns
// when the process goes on. Called with SIGTSTP blocked, and returns with it blocked, so that
// a second Ctrl+Z waits until the terminal has been taken again.
void stop_by_default_action() {
  const sigset_t stop_signal = just_the_stop_signal();
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  struct sigaction handler {};
  ::sigaction(SIGTSTP, &default_action, &handler);
  ::raise(SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &stop_signal, nullptr);  // stopped in here until SIGCONT
  ::sigprocmask(SIG_BLOCK, &stop_signal, nullptr);
  ::sigaction(SIGTSTP, &handler, nullptr);
}

}  // namespace

TerminalStop::~TerminalStop() { stop_watching(); }

void TerminalStop::stop_watching() {
  if (!watching_) return;
  ::sigaction(SIGTSTP, &previous_, nullptr);
  watching_stop.store(nullptr);
  watching_ = false;
}

void TerminalStop::watch(const termios& users, const termios& ours) {
  users_ = users;
  ours_ = ours;
  watching_stop.store(this);
  struct sigaction action {};
  action.sa_handler = handle_stop_signal;
  sigemptyset(&action.sa_mask);
  // The file services' system calls carry on after the stop.
  action.sa_flags = SA_RESTART;
  if (::sigaction(SIGTSTP, &action, &previous_) != 0) {
    watching_stop.store(nullptr);
    return;
  }
  // Ignored by whoever started us: no stop can come, and that choice stands.
  if (previous_.sa_handler == SIG_IGN) {
    ::sigaction(SIGTSTP, &previous_, nullptr);
    watching_stop.store(nullptr);
    return;
  }
  watching_ = true;
}

bool TerminalStop::write_frame(std::string frame, std::string hand_over,
                               std::optional<std::string> redraw) {
  writing_.store(true);
  // Nothing changes the phase while writing_ is set.
  const bool ours = phase_.load() == Phase::kTaken;
  if (ours) {
    hand_over_ = std::move(hand_over);
    if (redraw) {
      redraw_ = std::move(*redraw);
      write_all(fd_, frame);
    } else {
      redraw_ = std::move(frame);
      write_all(fd_, redraw_);
    }
  }
  after_the_write();
  return ours;
}

bool TerminalStop::write_last_frame(std::string_view frame) {
  writing_.store(true);
  const bool ours = phase_.load() != Phase::kGivenUp;
  if (ours) {
    write_all(fd_, frame);
    phase_.store(Phase::kHandedOver);
  }
  after_the_write();
  return ours;
}

void TerminalStop::after_the_write() {
  writing_.store(false);
  // A stop that came during the write, and that no later one has dealt with.
  if (stop_owed_.exchange(false)) stop_and_go_on();
}

void TerminalStop::on_stop_signal() {
  if (writing_.load()) {
    stop_owed_.store(true);
    return;
  }
  stop_owed_.store(false);
  stop_and_go_on();
}

void TerminalStop::stop_and_go_on() {
  const sigset_t stop_signal = just_the_stop_signal();
  sigset_t mask_before;
  ::sigprocmask(SIG_BLOCK, &stop_signal, &mask_before);

  const Phase phase = phase_.load();
  if (phase != Phase::kGivenUp) {
    if (phase == Phase::kTaken) write_all(fd_, hand_over_);
    set_terminal_settings(fd_, users_);
  }
  stop_by_default_action();

  if (phase != Phase::kGivenUp) {
    if (!in_foreground_of(fd_)) {
      // `bg`, or the terminal hung up: it belongs to someone else now.
      phase_.store(Phase::kGivenUp);
      never_stop_for_background_output();
    } else if (phase == Phase::kTaken) {
      set_terminal_settings(fd_, ours_);
      write_all(fd_, redraw_);
    } else {
      screen_lost_.store(true);
    }
  }
  ::sigprocmask(SIG_SETMASK, &mask_before, nullptr);
}

}  // namespace merivol

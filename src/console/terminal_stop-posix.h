#pragma once

#include <signal.h>
#include <termios.h>

#include <atomic>
#include <optional>
#include <string>
#include <string_view>

namespace merivol {

// Ctrl+Z (SIGTSTP) while the run has taken the terminal. The shell must not get the terminal
// with a hidden cursor, our colours and echo held, and after `fg` the run carries on as if
// nothing had happened. So on SIGTSTP the terminal is handed over (the last frame's hand-over
// bytes, the user's settings) and the process stops by SIGTSTP's own action, which the shell
// reports as a stopped job; when it goes on in the foreground it takes the terminal again
// (echo held, the last frame drawn anew) and the run goes on where it was: a call the stop
// came in is carried on (SA_RESTART), so no rename is left half-way and none is skipped.
// Continued in the background (`bg`), the run gives the terminal up for good and draws no
// more.
//
// The state is shared with the signal handler; only one TerminalStop watches at a time. The
// hand-over and redraw bytes change only while a frame is written, and a stop that comes then
// waits until the frame is out, so the handler never reads them half-changed and never puts
// its bytes into the middle of a frame.
class TerminalStop {
 public:
  // For the terminal `fd`, written to by the frames.
  explicit TerminalStop(int fd) : fd_(fd) {}
  ~TerminalStop();
  TerminalStop(const TerminalStop&) = delete;
  TerminalStop& operator=(const TerminalStop&) = delete;

  // From now on a stop hands the terminal over with the settings `users` and takes it again
  // with `ours`. When SIGTSTP was ignored by whoever started us, nothing stops us and nothing
  // is watched.
  void watch(const termios& users, const termios& ours);
  // Gives SIGTSTP back the handling it had before watch().
  void stop_watching();

  // Writes `frame`; a stop after it hands the terminal over with `hand_over` and draws it
  // again with `redraw` (the frame itself when nullopt). False, with nothing written, once
  // the terminal was given up.
  bool write_frame(std::string frame, std::string hand_over, std::optional<std::string> redraw);
  // Writes the last frame, which hands the terminal over; a stop after it only gives the
  // settings back and takes nothing again. False, with nothing written, once the terminal was
  // given up.
  bool write_last_frame(std::string_view frame);

  // Whether a stop since the last call may have left the terminal showing something else:
  // one after the terminal was handed over, when nothing draws it again.
  bool screen_lost() { return screen_lost_.exchange(false); }
  // Whether a stop was continued in the background, so that the terminal is given up.
  bool given_up() const { return phase_.load() == Phase::kGivenUp; }

  // Only for the signal handler.
  void on_stop_signal();

 private:
  enum class Phase { kTaken, kHandedOver, kGivenUp };

  void stop_and_go_on();
  void after_the_write();

  int fd_;
  termios users_{};
  termios ours_{};
  bool watching_ = false;
  struct sigaction previous_ {};
  std::string hand_over_;
  std::string redraw_;
  std::atomic<Phase> phase_{Phase::kTaken};
  std::atomic<bool> writing_{false};
  std::atomic<bool> stop_owed_{false};
  std::atomic<bool> screen_lost_{false};
  static_assert(std::atomic<Phase>::is_always_lock_free);
  static_assert(std::atomic<bool>::is_always_lock_free);
};

}  // namespace merivol

#pragma once

#include <sys/types.h>
#include <termios.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/terminal_stop-posix.h"

namespace merivol {

// Writes all of `bytes` to `fd`, going on after interruptions and short writes. A failed
// write is dropped: a terminal that went away must never stop the run. Safe in a signal
// handler.
void write_all(int fd, std::string_view bytes);

// Whether the process group of this process is the foreground group of the terminal `fd`:
// only the foreground job may change its settings or draw on it; a background job that does
// is stopped (SIGTTOU). Safe in a signal handler.
bool in_foreground_of(int fd);

// For a run in the background: output to the terminal, where standard error may go, never
// stops the process, also under `stty tostop`.
void never_stop_for_background_output();

// The process's controlling terminal, reached on its own so that redirecting standard
// output neither captures nor hides the screen. Never reads its input.
class Terminal {
 public:
  // The controlling terminal, or nullptr when the process has none. A standard stream that
  // is already open on it is used as it is (and left open); otherwise /dev/tty is opened.
  static std::unique_ptr<Terminal> open_controlling();
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  struct Size {
    int rows;
    int columns;
  };
  // The window size; 25 rows and 80 columns for what the terminal does not report.
  Size size() const;

  // Whether this process was in the terminal's foreground job when the terminal was opened.
  bool in_foreground() const;

  // The terminal's three moves: the run takes it; hands it over to the user, for a stop or at
  // the end, as the user had it; and gives it up for good when a stop is continued in the
  // background.
  //
  // Takes the terminal for the run: typed keys (and the ^C of the break key) are not echoed
  // over the screen, and the break key flushes none of the terminal's queues. Input already
  // typed stays. From now on Ctrl+Z hands the terminal over before the process stops, and
  // takes it again when the process goes on in the foreground (TerminalStop).
  void take();
  // Writes a frame on the taken terminal. `hand_over` is what hands the terminal over after
  // this frame, `redraw` what draws this frame again from scratch (nullopt: the frame itself
  // does). Nothing is written once a stop has given the terminal up.
  void write_frame(std::string frame, std::string hand_over, std::optional<std::string> redraw);
  // Writes the last frame, which hands the terminal over, and gives back the settings saved
  // by take(). False, with nothing written, when a stop has given the terminal up.
  bool hand_over(std::string_view last_frame);
  // Whether a stop left the terminal showing something else since the last frame: a stop
  // after it was handed over, when nothing draws it again.
  bool screen_lost() { return stop_.screen_lost(); }
  // Whether the run was continued in the background after a stop: the terminal is given up,
  // the foreground job's from then on.
  bool given_up() const { return stop_.given_up(); }

  // Throws away the keys typed and not yet read, when the terminal is still ours.
  void discard_typeahead();

  void write(std::string_view bytes) { write_all(fd_, bytes); }

 private:
  Terminal(int fd, bool owned, pid_t foreground_group)
      : fd_(fd), owned_(owned), foreground_group_(foreground_group), stop_(fd) {}
  void restore_settings();

  int fd_;
  bool owned_;  // opened here, so closed here; a borrowed standard stream stays open
  pid_t foreground_group_;
  bool settings_changed_ = false;
  termios users_{};  // the settings take() found, given back at the end
  TerminalStop stop_;
};

}  // namespace merivol

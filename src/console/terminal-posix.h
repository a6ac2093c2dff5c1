#pragma once

#include <termios.h>

#include <memory>
#include <string_view>

namespace merivol {

// Writes all of `bytes` to `fd`, going on after interruptions and short writes. A failed
// write is dropped: a terminal that went away must never stop the run.
void write_all(int fd, std::string_view bytes);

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

  // Stops typed keys (and the ^C of the break key) from being echoed over the screen,
  // and stops the break key from flushing the terminal's queues. Input already typed stays.
  void hold_echo();
  // Gives back the settings saved by hold_echo.
  void restore_settings();
  // Throws away the keys typed and not yet read.
  void discard_typeahead();

  void write(std::string_view bytes) { write_all(fd_, bytes); }

 private:
  Terminal(int fd, bool owned) : fd_(fd), owned_(owned) {}

  int fd_;
  bool owned_;  // opened here, so closed here; a borrowed standard stream stays open
  bool settings_changed_ = false;
  termios saved_{};
};

}  // namespace merivol

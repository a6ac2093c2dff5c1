#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "support/screen_snapshot.h"

struct VTerm;

namespace merivol::testing {

// An xterm-like terminal (libvterm) that is fed the bytes a program writes to its terminal.
// It answers the program's queries (cursor position and the like) through `reply`.
class TerminalEmulator {
 public:
  TerminalEmulator(int rows, int columns, std::function<void(std::string_view)> reply = {});
  ~TerminalEmulator();
  TerminalEmulator(const TerminalEmulator&) = delete;
  TerminalEmulator& operator=(const TerminalEmulator&) = delete;

  void feed(std::string_view bytes);

  ScreenSnapshot snapshot() const;
  // Whether the program hid the cursor at some moment.
  bool cursor_was_hidden() const { return cursor_was_hidden_; }
  // Whether some cell changed before the cursor was first hidden.
  bool drew_before_cursor_hidden() const { return drew_before_cursor_hidden_; }

  // Callbacks from libvterm.
  void on_cursor_visible(bool visible);
  void on_damage();
  void on_reply(std::string_view bytes);

 private:
  int rows_;
  int columns_;
  std::function<void(std::string_view)> reply_;
  bool cursor_visible_ = true;
  bool cursor_was_hidden_ = false;
  bool drew_before_cursor_hidden_ = false;
  std::unique_ptr<VTerm, void (*)(VTerm*)> vterm_;
};

}  // namespace merivol::testing

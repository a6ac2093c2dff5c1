#pragma once

#include <memory>

#include "console/console_screen.h"
#include "console/presenter.h"

namespace merivol {

// The display of one run: the screen model, shown on the controlling terminal (on Windows the
// console window), or, where the process has none, written once as plain text to standard
// error when the run ends. One implementation per host (console-posix.cpp, console-win32.cpp).
//
// Its use ends in two steps, each made once, in this order: show_cursor(), then hand_over().
// A run that ends normally makes both at its end; a failed one shows the cursor, writes its
// error line on the screen, and then hands over.
class Console final : public Presenter {
 public:
  Console();
  ~Console() override;
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Takes the size and cursor of the display, hides the cursor and starts watching the
  // break key. Clears nothing.
  void startup();
  // The cursor is visible again, with the shape it had at startup, where the output leaves it:
  // from the display's next update on. A second call changes nothing.
  void show_cursor();
  // Everything drawn goes out, and the display goes back to whoever uses it next: the
  // terminal's settings as the user had them and its colours reset, the cursor where the host
  // leaves it for the next prompt; without a display, the screen as plain text on standard
  // error. Draws nothing after it; a second call changes nothing.
  void hand_over();
  // Ends the watch of the break key: from now on it asks for no break. The system's own
  // handling of the key is in force again at the latest when the process has ended.
  void stop_break_watch();

  ConsoleScreen& screen();
  void present() override;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace merivol

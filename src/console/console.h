#pragma once

#include <memory>

#include "console/console_screen.h"
#include "console/presenter.h"

namespace merivol {

// The display of one run: the screen model, shown on the controlling terminal (on Windows the
// console window), or, where the process has none, written once as plain text to standard
// error when the run ends. One implementation per host (console-posix.cpp, console-win32.cpp).
class Console final : public Presenter {
 public:
  Console();
  ~Console() override;
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Takes the size and cursor of the display, hides the cursor and starts watching the
  // break key. Clears nothing.
  void startup();
  // Shows the cursor again where the last output left it. Running it twice changes nothing.
  void shutdown();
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

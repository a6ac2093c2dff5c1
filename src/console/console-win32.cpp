#include "console/console.h"

#include <windows.h>

#include <optional>

#include "console/break_key.h"
#include "console/console_window-win32.h"
#include "console/plain_text.h"
#include "console/text_stream-win32.h"

namespace merivol {
namespace {

constexpr int kPlainRows = 25;
constexpr int kPlainColumns = 80;

}  // namespace

struct Console::State {
  std::unique_ptr<ConsoleWindow> window;  // nothing without a console: plain mode
  // Opened in plain mode too when it exists, to discard typeahead on a break.
  std::unique_ptr<ConsoleInput> input;
  std::optional<ConsoleScreen> screen;
  BreakKey break_key;
  bool cursor_shown = false;
  bool handed_over = false;
};

Console::Console() : state_(std::make_unique<State>()) {}
Console::~Console() = default;

void Console::startup() {
  State& s = *state_;
  s.window = ConsoleWindow::open();
  s.input = ConsoleInput::open();

  std::function<void()> discard_typeahead;
  if (s.input) discard_typeahead = [input = s.input.get()] { input->discard_typeahead(); };

  if (s.window) {
    s.screen.emplace(s.window->rows(), s.window->columns(), s.window->cursor(),
                     std::move(discard_typeahead));
    s.window->hide_cursor();
  } else {
    s.screen.emplace(kPlainRows, kPlainColumns, CursorPosition{1, 1}, std::move(discard_typeahead));
  }
  s.break_key.watch(s.screen->break_request());
}

void Console::show_cursor() {
  State& s = *state_;
  if (!s.window || s.cursor_shown) return;
  s.cursor_shown = true;
  s.window->restore_cursor();
}

// The cursor stays where the model leaves it: cmd starts its prompt on a line of its own.
// Without a console the screen goes to standard error once, as UTF-8 text: a log that any
// editor reads the same, whatever the system's code pages.
void Console::hand_over() {
  State& s = *state_;
  if (!s.screen || s.handed_over) return;
  s.handed_over = true;
  if (!s.window) {
    write_windows_text(GetStdHandle(STD_ERROR_HANDLE),
                       plain_text_screen(*s.screen, GlyphSet::kUtf8));
    return;
  }
  s.window->show(*s.screen);
  s.window->place_cursor(s.screen->cursor());
  show_cursor();
}

void Console::stop_break_watch() { state_->break_key.stop(); }

ConsoleScreen& Console::screen() { return *state_->screen; }

void Console::present() {
  State& s = *state_;
  if (s.window) s.window->show(*s.screen);
}

}  // namespace merivol

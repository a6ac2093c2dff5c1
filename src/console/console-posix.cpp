#include "console/console.h"

#include <unistd.h>

#include <cstdlib>
#include <optional>

#include "console/break_key.h"
#include "console/display_options.h"
#include "console/locale_charset.h"
#include "console/locale_codeset-posix.h"
#include "console/plain_text.h"
#include "console/terminal-posix.h"
#include "console/terminal_renderer.h"

namespace merivol {
namespace {

constexpr int kPlainRows = 25;
constexpr int kPlainColumns = 80;

std::optional<std::string_view> environment_value(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string_view(value);
}

}  // namespace

struct Console::State {
  // Opened in plain mode too when it exists, to discard typeahead on a break.
  std::unique_ptr<Terminal> terminal;
  DisplayOptions options;
  std::optional<ConsoleScreen> screen;
  std::optional<TerminalRenderer> renderer;  // only when drawing on the terminal
  BreakKey break_key;
  bool handed_over = false;
};

Console::Console() : state_(std::make_unique<State>()) {}
Console::~Console() = default;

void Console::startup() {
  State& s = *state_;
  s.terminal = Terminal::open_controlling();
  if (s.terminal && !s.terminal->in_foreground()) {
    // A background job: the terminal is the foreground job's, to draw on and to set. The run
    // goes on as one without a terminal and is never stopped for its output.
    s.terminal.reset();
    never_stop_for_background_output();
  }
  const bool utf8_locale = locale_is_utf8({.lc_all = environment_value("LC_ALL"),
                                           .lc_ctype = environment_value("LC_CTYPE"),
                                           .lang = environment_value("LANG")},
                                          environment_codeset);
  s.options = decide_display_options({.terminal_opened = s.terminal != nullptr,
                                      .term = environment_value("TERM"),
                                      .no_color = environment_value("NO_COLOR"),
                                      .utf8_locale = utf8_locale});
  // The shells here write no line ending before their prompt: the screen's own cursor (row 7
  // after the status screen, right after the error line) would put the prompt on top of it.
  s.options.render.hand_over_place = HandOverPlace::kBelowTheText;

  std::function<void()> discard_typeahead;
  if (s.terminal) {
    discard_typeahead = [terminal = s.terminal.get()] { terminal->discard_typeahead(); };
  }

  if (s.options.use_terminal) {
    const Terminal::Size size = s.terminal->size();
    s.screen.emplace(size.rows, size.columns, CursorPosition{1, 1}, std::move(discard_typeahead));
    s.renderer.emplace(size.rows, size.columns, s.options.render);
  } else {
    s.screen.emplace(kPlainRows, kPlainColumns, CursorPosition{1, 1}, std::move(discard_typeahead));
  }
  // Before the terminal is changed: from the first change on, a Ctrl+C is a break request
  // and the terminal is handed over, never left behind by SIGINT's default action.
  s.break_key.watch(s.screen->break_request());
  if (s.renderer) s.terminal->take();
}

// The terminal's cursor is shown by the last frame, which hand_over() sends: nothing is drawn
// in between that a visible cursor would show sooner.
void Console::show_cursor() {}

void Console::hand_over() {
  State& s = *state_;
  if (!s.screen || s.handed_over) return;
  s.handed_over = true;
  if (s.renderer) {
    if (s.terminal->screen_lost()) s.renderer->forget();
    if (s.terminal->hand_over(s.renderer->finish(*s.screen))) return;
  }
  // No terminal to draw on, or one given up after a stop.
  write_all(STDERR_FILENO, plain_text_screen(*s.screen, s.options.render.glyphs));
}

void Console::stop_break_watch() { state_->break_key.disconnect(); }

ConsoleScreen& Console::screen() { return *state_->screen; }

void Console::present() {
  State& s = *state_;
  if (!s.renderer || s.terminal->given_up()) return;
  if (s.terminal->screen_lost()) s.renderer->forget();
  // A frame drawn from scratch draws itself again after a stop; any other needs a redraw.
  const bool from_scratch = !s.renderer->knows_terminal();
  std::string frame = s.renderer->present(*s.screen);
  std::optional<std::string> redraw;
  if (!from_scratch) redraw = s.renderer->redraw(*s.screen);
  s.terminal->write_frame(std::move(frame), s.renderer->hand_over(), std::move(redraw));
}

}  // namespace merivol

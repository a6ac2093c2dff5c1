#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console_screen.h"
#include "console/glyphs.h"
#include "console/terminal_pen.h"

namespace merivol {

struct RenderOptions {
  bool color = true;  // off: no colour or blink sequence is ever sent
  GlyphSet glyphs = GlyphSet::kUtf8;
};

// Keeps a terminal equal to the screen model. It remembers what the terminal shows (cells,
// pen, cursor position and visibility) and produces only the bytes that bring it up to
// date; writing them is someone else's job.
class TerminalRenderer {
 public:
  TerminalRenderer(int rows, int columns, RenderOptions options);

  // The changes since the last call; the first call also hides the cursor.
  std::string present(const ConsoleScreen& screen);
  // The changes, then the terminal handed back: cursor at the model's cursor and shown,
  // attributes reset. A second call sends only what changed since.
  std::string finish(const ConsoleScreen& screen);

 private:
  // What one cell shows: its glyph and, with colour on, its attribute. A cell whose
  // content the terminal has not been told has an empty glyph.
  struct Look {
    std::string_view glyph;
    TextAttribute attribute;
    friend bool operator==(const Look&, const Look&) = default;
  };

  Look look_of(const Cell& cell) const;
  Look& shown(int row, int column);
  void draw_changes(const ConsoleScreen& screen, std::string& out);
  void erase_if_cheaper(const ConsoleScreen& screen, std::string& out);
  // `next`: the attribute of the cell about to be drawn at the target, if any.
  void move_to(CursorPosition target, std::optional<TextAttribute> next, std::string& out);
  bool resend_fits(int row, int from, int to, std::optional<TextAttribute> next,
                   std::size_t budget);
  void put(int row, int column, const Look& look, std::string& out);

  int rows_;
  int columns_;
  RenderOptions options_;
  std::vector<Look> shown_;
  TerminalPen pen_;
  // Unknown at start and after a write into the last column, where terminals differ on
  // the pending wrap.
  std::optional<CursorPosition> cursor_;
  // A terminal's cursor visibility cannot be read without consuming typed keys: taken
  // as visible.
  bool cursor_visible_ = true;
};

}  // namespace merivol

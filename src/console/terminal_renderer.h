#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/console_screen.h"
#include "console/glyphs.h"
#include "console/terminal_pen.h"

namespace merivol {

// Where the terminal's cursor is left when the terminal is handed over to whoever writes next.
enum class HandOverPlace {
  // Where the model's cursor is.
  kModelCursor,
  // Column 1 of the row below the lowest row that shows text, the terminal scrolled by one
  // line when that row is past the bottom: where the next line of output belongs, for a
  // shell that writes no line ending of its own before its prompt.
  kBelowTheText,
};

struct RenderOptions {
  bool color = true;  // off: no colour or blink sequence is ever sent
  GlyphSet glyphs = GlyphSet::kUtf8;
  HandOverPlace hand_over_place = HandOverPlace::kModelCursor;
};

// Keeps a terminal equal to the screen model. It remembers what the terminal shows (cells,
// pen, cursor position and visibility) and produces only the bytes that bring it up to
// date; writing them is someone else's job.
class TerminalRenderer {
 public:
  TerminalRenderer(int rows, int columns, RenderOptions options);

  // The changes since the last call; the cursor is hidden before anything is drawn.
  std::string present(const ConsoleScreen& screen);
  // The last frame: the changes, then the terminal handed over: attributes reset, the cursor
  // placed where the options' hand-over place says and shown. A second call sends only what
  // changed since.
  std::string finish(const ConsoleScreen& screen);

  // What hands the terminal over for a while without drawing anything, as finish leaves it
  // after the last frame: for a stop in the middle of the run. Changes nothing here; the
  // terminal is taken again with redraw().
  std::string hand_over() const;
  // What draws the last frame again from scratch on a terminal that may show anything, and
  // leaves the terminal as this renderer believes it is (cursor hidden and where it was, the
  // same pen). `screen` is the model that frame showed.
  std::string redraw(const ConsoleScreen& screen) const;
  // Whether the terminal has been drawn on since the start or the last forget(); until then
  // the next frame draws every cell.
  bool knows_terminal() const { return cells_known_; }
  // After the terminal may have been changed behind our back: the next frame draws it all.
  void forget();

 private:
  // What the terminal is to show for a model cell: the cell itself, and with colour off
  // always the same attribute.
  Cell wanted(const Cell& cell) const;
  // Whether a terminal cell showing `shown` already shows `wanted`: the same bytes, or the
  // same attribute and a byte of the same glyph.
  bool looks_alike(Cell shown, Cell wanted) const;
  bool same_glyph(std::uint8_t a, std::uint8_t b) const;
  Cell& shown(int row, int column);
  // The first of the model's cells [from, to) (counted row by row) that the terminal does
  // not show as the model wants; `to` when there is none.
  std::size_t next_change(std::span<const Cell> cells, std::size_t from, std::size_t to) const;
  std::optional<TextAttribute> erase_attribute(std::span<const Cell> cells, int worth) const;
  void draw_changes(const ConsoleScreen& screen, std::string& out);
  void erase_if_cheaper(const ConsoleScreen& screen, std::string& out);
  // `next`: the attribute of the cell about to be drawn at the target, if any.
  void move_to(CursorPosition target, std::optional<TextAttribute> next, std::string& out);
  bool resend_fits(int row, int from, int to, std::optional<TextAttribute> next,
                   std::size_t budget);
  void put(int row, int column, Cell cell, std::string& out);
  void hide_cursor(std::string& out);
  void scroll_up(TextAttribute attribute, std::string& out);
  // Where the hand-over puts the cursor, and whether the terminal must scroll to get there.
  struct HandOverPoint {
    CursorPosition cursor;
    bool scroll = false;
  };
  HandOverPoint hand_over_point() const;
  // The lowest row that shows anything but blanks; 0 when none does.
  int lowest_row_with_text() const;

  std::string_view glyph_of(std::uint8_t byte) const { return (*glyphs_)[byte].text(); }

  int rows_;
  int columns_;
  RenderOptions options_;
  const GlyphTable* glyphs_;
  // What the terminal shows, as the model's cell bytes: they are compared as they are,
  // and their glyphs looked up only where the bytes differ or are sent.
  std::vector<Cell> shown_;
  // Nothing of the terminal's cells is known before the first draw; that draw erases or
  // sends every cell, so from then on all of shown_ is.
  bool cells_known_ = false;
  TerminalPen pen_;
  // Unknown at start and after a write into the last column, where terminals differ on
  // the pending wrap.
  std::optional<CursorPosition> cursor_;
  // A terminal's cursor visibility cannot be read without consuming typed keys: taken
  // as visible.
  bool cursor_visible_ = true;
  // The model's cursor as of the last frame, for a hand-over to it.
  CursorPosition model_cursor_;
};

}  // namespace merivol

#include "console/terminal_renderer.h"

#include <algorithm>
#include <array>

#include "console/terminal_escapes.h"

namespace merivol {
namespace {

// Erasing the display costs a few bytes of its own; it must save more than that.
constexpr int kEraseAllowance = 4;

// With colour off every cell counts as drawn in the same attribute.
constexpr TextAttribute kColourless = kStartAttribute;

}  // namespace

TerminalRenderer::TerminalRenderer(int rows, int columns, RenderOptions options)
    : rows_(rows),
      columns_(columns),
      options_(options),
      shown_(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns)) {}

std::string TerminalRenderer::present(const ConsoleScreen& screen) {
  std::string out;
  if (cursor_visible_) {
    out += escapes::kHideCursor;
    cursor_visible_ = false;
  }
  draw_changes(screen, out);
  return out;
}

std::string TerminalRenderer::finish(const ConsoleScreen& screen) {
  std::string out;
  draw_changes(screen, out);
  move_to(screen.cursor(), std::nullopt, out);
  if (!cursor_visible_) {
    out += escapes::kShowCursor;
    cursor_visible_ = true;
  }
  // The shell prompt after us must not come out in our colours.
  if (pen_.known()) {
    out += escapes::kResetAttributes;
    pen_.forget();
  }
  return out;
}

TerminalRenderer::Look TerminalRenderer::look_of(const Cell& cell) const {
  return {glyph(options_.glyphs, cell.character), options_.color ? cell.attribute : kColourless};
}

TerminalRenderer::Look& TerminalRenderer::shown(int row, int column) {
  return shown_[static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(columns_) +
                static_cast<std::size_t>(column - 1)];
}

void TerminalRenderer::draw_changes(const ConsoleScreen& screen, std::string& out) {
  erase_if_cheaper(screen, out);
  for (int row = 1; row <= rows_; ++row) {
    for (int column = 1; column <= columns_; ++column) {
      const Look wanted = look_of(screen.cell(row, column));
      if (shown(row, column) == wanted) continue;
      move_to({row, column}, wanted.attribute, out);
      put(row, column, wanted, out);
    }
  }
}

// When the model is mostly blanks of one attribute, erasing the display in that attribute
// and drawing the rest is cheaper than drawing every changed cell.
void TerminalRenderer::erase_if_cheaper(const ConsoleScreen& screen, std::string& out) {
  std::array<int, 256> blanks_by_attribute{};
  int changed = 0;
  for (int row = 1; row <= rows_; ++row) {
    for (int column = 1; column <= columns_; ++column) {
      const Look wanted = look_of(screen.cell(row, column));
      if (shown(row, column) != wanted) ++changed;
      // Terminals erase without blink, so a blinking blank is never an erased cell.
      if (wanted.glyph == kBlankGlyph && !wanted.attribute.blink()) {
        ++blanks_by_attribute[wanted.attribute.value];
      }
    }
  }
  const auto most = std::max_element(blanks_by_attribute.begin(), blanks_by_attribute.end());
  const int not_blank = rows_ * columns_ - *most;
  if (not_blank + kEraseAllowance >= changed) return;

  const TextAttribute erased{static_cast<std::uint8_t>(most - blanks_by_attribute.begin())};
  // The terminal erases in the current background.
  if (options_.color) pen_.change_to(erased, out);
  out += escapes::kEraseDisplay;
  std::fill(shown_.begin(), shown_.end(), Look{kBlankGlyph, erased});
}

// Moves the terminal cursor by the cheapest of: a cursor position, a move along the row,
// or sending the unchanged cells in between once more.
void TerminalRenderer::move_to(CursorPosition target, std::optional<TextAttribute> next,
                               std::string& out) {
  if (cursor_ == target) return;
  std::string move;
  escapes::append_cursor_position(move, target.row, target.column);
  if (cursor_ && cursor_->row == target.row) {
    const int from = cursor_->column;
    std::string along;
    if (target.column > from) {
      escapes::append_cursor_forward(along, target.column - from);
    } else {
      escapes::append_cursor_backward(along, from - target.column);
      std::string absolute;
      escapes::append_column(absolute, target.column);
      if (absolute.size() < along.size()) along = absolute;
    }
    if (along.size() < move.size()) move = along;
    if (target.column > from && resend_fits(target.row, from, target.column, next, move.size())) {
      for (int column = from; column < target.column; ++column) {
        const Look again = shown(target.row, column);
        put(target.row, column, again, out);
      }
      return;
    }
  }
  out += move;
  cursor_ = target;
}

// Whether the cells [from, to) of a row can be sent again in no more than `budget` bytes
// without a pen change of their own.
bool TerminalRenderer::resend_fits(int row, int from, int to, std::optional<TextAttribute> next,
                                   std::size_t budget) {
  const TextAttribute attribute = shown(row, from).attribute;
  const bool pen_ready = !options_.color || pen_.draws_in(attribute) || next == attribute;
  if (!pen_ready) return false;
  std::size_t bytes = 0;
  for (int column = from; column < to; ++column) {
    const Look& look = shown(row, column);
    if (look.glyph.empty() || look.attribute != attribute) return false;
    bytes += look.glyph.size();
    if (bytes > budget) return false;
  }
  return true;
}

void TerminalRenderer::put(int row, int column, const Look& look, std::string& out) {
  if (options_.color) pen_.change_to(look.attribute, out);
  out += look.glyph;
  shown(row, column) = look;
  // After the last column terminals differ (pending wrap or not): the position is lost.
  if (column < columns_) {
    cursor_ = CursorPosition{row, column + 1};
  } else {
    cursor_.reset();
  }
}

}  // namespace merivol

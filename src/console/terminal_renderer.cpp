#include "console/terminal_renderer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>
#include <type_traits>

#include "console/terminal_escapes.h"

namespace merivol {
namespace {

// Erasing the display costs a few bytes of its own; it must save more than that.
constexpr int kEraseAllowance = 4;

// With colour off every cell counts as drawn in the same attribute.
constexpr TextAttribute kColourless = kStartAttribute;

// Cells compared at once where their bytes can be compared.
constexpr std::size_t kBlockCells = 8;
static_assert(std::has_unique_object_representations_v<Cell>, "equal cells, equal bytes");

// What an erased cell holds.
constexpr std::uint8_t kBlank = 0x20;

// A frame of the status screen fits in this: built without regrowing, the output leaves no
// outgrown buffers behind, and the run's heap stays within fewer pages.
constexpr std::size_t kFrameBytes = 1024;

// Whether an erase leaves a cell looking as `cell` asks. Terminals erase without blink, so a
// blinking blank is never an erased cell.
bool erased_alike(Cell cell) { return shows_as_blank(cell.character) && !cell.attribute.blink(); }

}  // namespace

TerminalRenderer::TerminalRenderer(int rows, int columns, RenderOptions options)
    : rows_(rows),
      columns_(columns),
      options_(options),
      shown_(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns)) {}

std::string TerminalRenderer::present(const ConsoleScreen& screen) {
  std::string out;
  out.reserve(kFrameBytes);
  if (cursor_visible_) {
    out += escapes::kHideCursor;
    cursor_visible_ = false;
  }
  draw_changes(screen, out);
  return out;
}

std::string TerminalRenderer::finish(const ConsoleScreen& screen) {
  std::string out;
  out.reserve(kFrameBytes);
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

Cell TerminalRenderer::wanted(const Cell& cell) const {
  return {cell.character, options_.color ? cell.attribute : kColourless};
}

bool TerminalRenderer::same_glyph(std::uint8_t a, std::uint8_t b) const {
  return glyph(options_.glyphs, a) == glyph(options_.glyphs, b);
}

bool TerminalRenderer::looks_alike(Cell shown, Cell wanted) const {
  // The blanks, and in ASCII the bytes drawn as one lookalike, share their glyph.
  return shown == wanted ||
         (shown.attribute == wanted.attribute && same_glyph(shown.character, wanted.character));
}

Cell& TerminalRenderer::shown(int row, int column) {
  return shown_[static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(columns_) +
                static_cast<std::size_t>(column - 1)];
}

std::size_t TerminalRenderer::next_change(std::span<const Cell> cells, std::size_t from,
                                          std::size_t to) const {
  if (!cells_known_) return from;
  const Cell* const shown = shown_.data();
  // With colour on the terminal's cells are the model's cells: a block of equal bytes is
  // passed over whole.
  if (options_.color) {
    while (from + kBlockCells <= to &&
           std::memcmp(shown + from, cells.data() + from, sizeof(Cell) * kBlockCells) == 0) {
      from += kBlockCells;
    }
  }
  while (from < to && looks_alike(shown[from], wanted(cells[from]))) ++from;
  return from;
}

void TerminalRenderer::draw_changes(const ConsoleScreen& screen, std::string& out) {
  erase_if_cheaper(screen, out);
  const std::span<const Cell> cells = screen.cells();
  const auto columns = static_cast<std::size_t>(columns_);
  for (int row = 1; row <= rows_; ++row) {
    const std::size_t row_start = static_cast<std::size_t>(row - 1) * columns;
    const std::size_t row_end = row_start + columns;
    for (std::size_t at = next_change(cells, row_start, row_end); at < row_end;
         at = next_change(cells, at + 1, row_end)) {
      const int column = static_cast<int>(at - row_start) + 1;
      const Cell want = wanted(cells[at]);
      move_to({row, column}, want.attribute, out);
      put(row, column, want, out);
    }
  }
  cells_known_ = true;
}

// When the model is mostly blanks of one attribute, erasing the display in that attribute
// and drawing the rest is cheaper than drawing every changed cell.
void TerminalRenderer::erase_if_cheaper(const ConsoleScreen& screen, std::string& out) {
  const std::span<const Cell> cells = screen.cells();
  // Before the first draw every cell counts as changed.
  int changed = rows_ * columns_;
  if (cells_known_) {
    changed = 0;
    for (std::size_t at = next_change(cells, 0, cells.size()); at < cells.size();
         at = next_change(cells, at + 1, cells.size())) {
      ++changed;
    }
  }
  // The erase pays when fewer than `worth` cells are left to draw after it.
  const int worth = changed - kEraseAllowance;
  if (worth <= 0) return;
  const std::optional<TextAttribute> erased = erase_attribute(cells, worth);
  if (!erased) return;
  // The terminal erases in the current background.
  if (options_.color) pen_.change_to(*erased, out);
  out += escapes::kEraseDisplay;
  std::fill(shown_.begin(), shown_.end(), Cell{kBlank, *erased});
  cells_known_ = true;
}

// The attribute most of the blanks an erase can leave are wanted in (the lowest on a tie),
// when fewer than `worth` cells would then be left to draw.
std::optional<TextAttribute> TerminalRenderer::erase_attribute(std::span<const Cell> cells,
                                                               int worth) const {
  std::array<int, 256> blanks_by_attribute{};
  // Cells that no erase leaves as wanted are drawn in any case: once there are `worth` of
  // them, no erase pays, and the count stops.
  int never_erased = 0;
  // Blanks are counted in runs of one attribute: neighbours mostly share theirs.
  TextAttribute run_attribute;
  int run = 0;
  for (const Cell& cell : cells) {
    const Cell want = wanted(cell);
    if (!erased_alike(want)) {
      if (++never_erased >= worth) return std::nullopt;
      continue;
    }
    if (want.attribute != run_attribute) {
      blanks_by_attribute[run_attribute.value] += run;
      run_attribute = want.attribute;
      run = 0;
    }
    ++run;
  }
  blanks_by_attribute[run_attribute.value] += run;
  const auto most = std::max_element(blanks_by_attribute.begin(), blanks_by_attribute.end());
  if (rows_ * columns_ - *most >= worth) return std::nullopt;
  return TextAttribute{static_cast<std::uint8_t>(most - blanks_by_attribute.begin())};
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
        put(target.row, column, shown(target.row, column), out);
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
  // Cells the terminal has not been told cannot be sent again.
  if (!cells_known_) return false;
  const TextAttribute attribute = shown(row, from).attribute;
  const bool pen_ready = !options_.color || pen_.draws_in(attribute) || next == attribute;
  if (!pen_ready) return false;
  std::size_t bytes = 0;
  for (int column = from; column < to; ++column) {
    const Cell& cell = shown(row, column);
    if (cell.attribute != attribute) return false;
    bytes += glyph(options_.glyphs, cell.character).size();
    if (bytes > budget) return false;
  }
  return true;
}

void TerminalRenderer::put(int row, int column, Cell cell, std::string& out) {
  if (options_.color) pen_.change_to(cell.attribute, out);
  out += glyph(options_.glyphs, cell.character);
  shown(row, column) = cell;
  // After the last column terminals differ (pending wrap or not): the position is lost.
  if (column < columns_) {
    cursor_ = CursorPosition{row, column + 1};
  } else {
    cursor_.reset();
  }
}

}  // namespace merivol

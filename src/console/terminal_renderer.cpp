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

static_assert(std::has_unique_object_representations_v<Cell>, "equal cells, equal bytes");
// Cells compared at once, as one machine word.
constexpr std::size_t kWordCells = sizeof(std::uint64_t) / sizeof(Cell);
// Cells compared at once by the C library, where most of them are expected to be equal.
constexpr std::size_t kBlockCells = 64;

// What an erased cell holds.
constexpr std::uint8_t kBlank = 0x20;
constexpr std::uint8_t kBlinkBit = 0x80;

// A frame of the status screen fits in this: built without regrowing, the output leaves no
// outgrown buffers behind, and the run's heap stays within fewer pages.
constexpr std::size_t kFrameBytes = 1024;

// Whether an erase leaves a cell looking as `cell` asks. Terminals erase without blink, so a
// blinking blank is never an erased cell.
bool erased_alike(Cell cell) { return shows_as_blank(cell.character) && !cell.attribute.blink(); }

// The bytes of a cell repeated across a word.
static_assert(sizeof(Cell) == sizeof(std::uint16_t), "a cell is two bytes");
std::uint64_t repeated(Cell cell) {
  std::uint16_t bytes;
  std::memcpy(&bytes, &cell, sizeof bytes);
  return bytes * 0x0001000100010001ULL;
}

// The end of the run of cells equal to cells[from], at most `to`.
std::size_t end_of_run(const Cell* cells, std::size_t from, std::size_t to) {
  const Cell first = cells[from];
  const std::uint64_t first_repeated = repeated(first);
  for (++from; from + kWordCells <= to; from += kWordCells) {
    std::uint64_t word;
    std::memcpy(&word, cells + from, sizeof word);
    if (word != first_repeated) break;
  }
  while (from < to && cells[from] == first) ++from;
  return from;
}

// The first of the cells [from, to) whose bytes differ between `a` and `b`; `to` when none.
// Long equal stretches are passed over a block at a time with the C library's vectorised
// comparison, and the block that differs is searched a word at a time.
std::size_t first_difference(const Cell* a, const Cell* b, std::size_t from, std::size_t to) {
  while (to - from >= kBlockCells &&
         std::memcmp(a + from, b + from, kBlockCells * sizeof(Cell)) == 0) {
    from += kBlockCells;
  }
  for (; from + kWordCells <= to; from += kWordCells) {
    std::uint64_t a_word;
    std::uint64_t b_word;
    std::memcpy(&a_word, a + from, sizeof a_word);
    std::memcpy(&b_word, b + from, sizeof b_word);
    if (a_word != b_word) break;
  }
  while (from < to && a[from] == b[from]) ++from;
  return from;
}

}  // namespace

TerminalRenderer::TerminalRenderer(int rows, int columns, RenderOptions options)
    : rows_(rows),
      columns_(columns),
      options_(options),
      glyphs_(&glyph_table(options.glyphs)),
      shown_(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns)) {}

std::string TerminalRenderer::present(const ConsoleScreen& screen) {
  std::string out;
  out.reserve(kFrameBytes);
  hide_cursor(out);
  draw_changes(screen, out);
  model_cursor_ = screen.cursor();
  return out;
}

std::string TerminalRenderer::finish(const ConsoleScreen& screen) {
  std::string out;
  out.reserve(kFrameBytes);
  // When nothing was presented before, this frame draws the screen: no cell of it is
  // drawn under a visible cursor.
  if (!cells_known_) hide_cursor(out);
  draw_changes(screen, out);
  model_cursor_ = screen.cursor();
  const HandOverPoint point = hand_over_point();
  if (point.scroll) scroll_up(screen.attribute(), out);
  // The shell prompt after us must not come out in our colours.
  if (pen_.known()) {
    out += escapes::kResetAttributes;
    pen_.forget();
  }
  move_to(point.cursor, std::nullopt, out);
  if (!cursor_visible_) {
    out += escapes::kShowCursor;
    cursor_visible_ = true;
  }
  return out;
}

std::string TerminalRenderer::hand_over() const {
  std::string out;
  if (!cells_known_) return out;  // nothing drawn: the terminal is as it was
  out += escapes::kShowCursor;
  out += escapes::kResetAttributes;
  const HandOverPoint point = hand_over_point();
  escapes::cursor_position(point.cursor.row, point.cursor.column).append_to(out);
  if (point.scroll) out += escapes::kLineFeed;
  return out;
}

std::string TerminalRenderer::redraw(const ConsoleScreen& screen) const {
  TerminalRenderer fresh(rows_, columns_, options_);
  std::string out = fresh.present(screen);
  if (cursor_) fresh.move_to(*cursor_, std::nullopt, out);
  if (pen_.known()) fresh.pen_.change_to(pen_.attribute(), out);
  return out;
}

void TerminalRenderer::forget() {
  cells_known_ = false;
  pen_.forget();
  cursor_.reset();
  cursor_visible_ = true;
}

// As the screen scrolls: the rows move up one, and the bottom row comes in blank in
// `attribute` (terminals fill it in the current background, without blink).
void TerminalRenderer::scroll_up(TextAttribute attribute, std::string& out) {
  move_to({rows_, 1}, std::nullopt, out);
  const Cell blank =
      wanted(Cell{kBlank, TextAttribute{static_cast<std::uint8_t>(attribute.value & ~kBlinkBit)}});
  if (options_.color) pen_.change_to(blank.attribute, out);
  out += escapes::kLineFeed;
  const auto row = static_cast<std::ptrdiff_t>(columns_);
  std::copy(shown_.begin() + row, shown_.end(), shown_.begin());
  std::fill(shown_.end() - row, shown_.end(), blank);
  cursor_ = CursorPosition{rows_, 1};
}

void TerminalRenderer::hide_cursor(std::string& out) {
  if (!cursor_visible_) return;
  out += escapes::kHideCursor;
  cursor_visible_ = false;
}

TerminalRenderer::HandOverPoint TerminalRenderer::hand_over_point() const {
  if (options_.hand_over_place == HandOverPlace::kModelCursor) return {model_cursor_};
  const int below = lowest_row_with_text() + 1;
  if (below > rows_) return {{rows_, 1}, true};
  return {{below, 1}};
}

int TerminalRenderer::lowest_row_with_text() const {
  const Cell* const cells = shown_.data();
  const auto columns = static_cast<std::size_t>(columns_);
  for (int row = rows_; row >= 1; --row) {
    const std::size_t row_end = static_cast<std::size_t>(row) * columns;
    // The rows below the text are blanks, mostly of one colour: a run of one blank is passed
    // over at once.
    for (std::size_t at = row_end - columns; at < row_end; at = end_of_run(cells, at, row_end)) {
      if (!shows_as_blank(cells[at].character)) return row;
    }
  }
  return 0;
}

Cell TerminalRenderer::wanted(const Cell& cell) const {
  return {cell.character, options_.color ? cell.attribute : kColourless};
}

bool TerminalRenderer::same_glyph(std::uint8_t a, std::uint8_t b) const {
  return (*glyphs_)[a] == (*glyphs_)[b];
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
  if (options_.color) {
    // The terminal's cells are the model's cells: equal bytes are passed over, and only a
    // cell whose bytes differ can still show the same glyph.
    for (;; ++from) {
      from = first_difference(shown, cells.data(), from, to);
      if (from == to || !looks_alike(shown[from], cells[from])) return from;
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
         at = next_change(cells, at, row_end)) {
      move_to({row, static_cast<int>(at - row_start) + 1}, wanted(cells[at]).attribute, out);
      // The changed cells that follow are drawn where each leaves the cursor.
      do {
        put(row, static_cast<int>(at - row_start) + 1, wanted(cells[at]), out);
        ++at;
      } while (at < row_end && !looks_alike(shown_[at], wanted(cells[at])));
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
  // The attribute with the most blanks so far, kept up as they are counted.
  std::uint8_t most = 0;
  // Cells that no erase leaves as wanted are drawn in any case: once there are `worth` of
  // them, no erase pays, and the count stops.
  int never_erased = 0;
  const Cell* const data = cells.data();
  for (std::size_t at = 0; at < cells.size();) {
    const Cell want = wanted(data[at]);
    if (!erased_alike(want)) {
      if (++never_erased >= worth) return std::nullopt;
      ++at;
      continue;
    }
    // Blanks mostly come in long runs of one attribute: a run is counted at once.
    const std::size_t run_end = end_of_run(data, at, cells.size());
    const std::uint8_t attribute = want.attribute.value;
    blanks_by_attribute[attribute] += static_cast<int>(run_end - at);
    if (blanks_by_attribute[attribute] > blanks_by_attribute[most] ||
        (blanks_by_attribute[attribute] == blanks_by_attribute[most] && attribute < most)) {
      most = attribute;
    }
    at = run_end;
  }
  if (rows_ * columns_ - blanks_by_attribute[most] >= worth) return std::nullopt;
  return TextAttribute{most};
}

// Moves the terminal cursor by the cheapest of: a cursor position, a move along the row,
// or sending the unchanged cells in between once more.
void TerminalRenderer::move_to(CursorPosition target, std::optional<TextAttribute> next,
                               std::string& out) {
  if (cursor_ == target) return;
  escapes::Sequence move = escapes::cursor_position(target.row, target.column);
  if (cursor_ && cursor_->row == target.row) {
    const int from = cursor_->column;
    if (target.column > from) {
      const escapes::Sequence forward = escapes::cursor_forward(target.column - from);
      if (forward.size() < move.size()) move = forward;
      if (resend_fits(target.row, from, target.column, next, move.size())) {
        for (int column = from; column < target.column; ++column) {
          put(target.row, column, shown(target.row, column), out);
        }
        return;
      }
    } else {
      const escapes::Sequence backward = escapes::cursor_backward(from - target.column);
      const escapes::Sequence absolute = escapes::column(target.column);
      const escapes::Sequence& along = absolute.size() < backward.size() ? absolute : backward;
      if (along.size() < move.size()) move = along;
    }
  }
  move.append_to(out);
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
    bytes += glyph_of(cell.character).size();
    if (bytes > budget) return false;
  }
  return true;
}

void TerminalRenderer::put(int row, int column, Cell cell, std::string& out) {
  if (options_.color) pen_.change_to(cell.attribute, out);
  out += glyph_of(cell.character);
  shown(row, column) = cell;
  // After the last column terminals differ (pending wrap or not): the position is lost.
  if (column < columns_) {
    cursor_ = CursorPosition{row, column + 1};
  } else {
    cursor_.reset();
  }
}

}  // namespace merivol

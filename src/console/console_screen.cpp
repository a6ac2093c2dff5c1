#include "console/console_screen.h"

#include <algorithm>

#include "console/break_stop.h"
#include "errors/failure.h"

namespace merivol {
namespace {

constexpr std::uint8_t kBlank = 0x20;
constexpr std::uint8_t kForegroundBits = 0x0F;
constexpr std::uint8_t kBackgroundBits = 0x70;
constexpr std::uint8_t kBlinkBit = 0x80;

[[noreturn]] void reject_argument() { raise(ErrorCode::kIllegalArgument); }

}  // namespace

ConsoleScreen::ConsoleScreen(int rows, int columns, CursorPosition start_cursor,
                             std::function<void()> discard_typeahead)
    : rows_(rows),
      columns_(columns),
      cells_(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns)),
      cursor_(start_cursor),
      discard_typeahead_(std::move(discard_typeahead)) {}

void ConsoleScreen::set_colors(std::int16_t foreground) {
  if (foreground < 0 || foreground > 31) reject_argument();
  // Foregrounds 16 to 31 are 0 to 15 blinking; the old blink bit never survives.
  const auto colour = static_cast<std::uint8_t>(foreground & kForegroundBits);
  const std::uint8_t blink = foreground >= 16 ? kBlinkBit : 0;
  attribute_.value =
      static_cast<std::uint8_t>((attribute_.value & kBackgroundBits) | colour | blink);
}

void ConsoleScreen::set_colors(std::int16_t foreground, std::int16_t background) {
  // The foreground stays applied when the background is then refused.
  set_colors(foreground);
  if (background < 0 || background > 15) reject_argument();
  const auto colour = static_cast<std::uint8_t>((background & 0x07) << 4);
  attribute_.value = static_cast<std::uint8_t>((attribute_.value & ~kBackgroundBits) | colour);
}

void ConsoleScreen::locate(std::int16_t row, std::int16_t column) {
  if (row < 1 || row > rows_ || column < 1 || column > columns_) reject_argument();
  cursor_ = {row, column};
  at_phantom_ = false;
}

void ConsoleScreen::clear_screen() {
  std::fill(cells_.begin(), cells_.end(), Cell{kBlank, attribute_});
  cursor_ = {1, 1};
  at_phantom_ = false;
}

void ConsoleScreen::print_line(std::string_view text) {
  if (break_request_.exchange(false)) {
    if (discard_typeahead_) discard_typeahead_();
    stop_for_break();
  }
  // A text that fits on a row of its own starts on the next row rather than wrapping.
  const std::size_t length = text.size();
  const auto column = static_cast<std::size_t>(cursor_.column);
  const auto columns = static_cast<std::size_t>(columns_);
  if (length >= 1 && column + length - 1 > columns && length <= columns) end_line();
  write_text(text);
  end_line();
}

void ConsoleScreen::write_text(std::string_view text) {
  if (text.empty()) return;
  if (at_phantom_) scroll();
  while (!text.empty()) {
    // What fits on the cursor's row goes in at once.
    const std::string_view part =
        text.substr(0, static_cast<std::size_t>(columns_ - cursor_.column + 1));
    Cell* cell = &cell_at(cursor_.row, cursor_.column);
    for (const char byte : part) *cell++ = Cell{static_cast<std::uint8_t>(byte), attribute_};
    text.remove_prefix(part.size());
    cursor_.column += static_cast<int>(part.size());
    if (cursor_.column <= columns_) return;
    // The row is full: the cursor wraps.
    cursor_.column = 1;
    if (cursor_.row < rows_) {
      ++cursor_.row;
    } else if (!text.empty()) {
      scroll();
    } else {
      // The scroll of the last wrap waits for the next output, so a text ending in the
      // bottom-right cell does not push the screen up by itself.
      at_phantom_ = true;
    }
  }
}

void ConsoleScreen::end_line() {
  if (at_phantom_) scroll();
  cursor_.column = 1;
  if (cursor_.row < rows_) {
    ++cursor_.row;
  } else {
    scroll();
  }
}

void ConsoleScreen::scroll() {
  std::copy(cells_.begin() + columns_, cells_.end(), cells_.begin());
  std::fill(cells_.end() - columns_, cells_.end(), Cell{kBlank, attribute_});
  cursor_ = {rows_, 1};
  at_phantom_ = false;
}

const Cell& ConsoleScreen::cell(int row, int column) const {
  return cells_[static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(columns_) +
                static_cast<std::size_t>(column - 1)];
}

Cell& ConsoleScreen::cell_at(int row, int column) {
  return const_cast<Cell&>(static_cast<const ConsoleScreen*>(this)->cell(row, column));
}

}  // namespace merivol

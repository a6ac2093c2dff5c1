#include "console/console_screen.h"

#include "console/break_stop.h"
#include "files/error_code.h"

namespace merivol {

ConsoleScreen::ConsoleScreen(int rows, int columns, CursorPosition start_cursor,
                             std::function<void()> discard_typeahead)
    : rows_(rows),
      columns_(columns),
      cells_(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns)),
      cursor_(start_cursor),
      discard_typeahead_(std::move(discard_typeahead)) {}

void ConsoleScreen::set_colors(std::int16_t) {}
void ConsoleScreen::set_colors(std::int16_t, std::int16_t) {}
void ConsoleScreen::locate(std::int16_t row, std::int16_t column) { cursor_ = {row, column}; }
void ConsoleScreen::clear_screen() {}
void ConsoleScreen::print_line(std::string_view text) {
  write_text(text);
  end_line();
}
void ConsoleScreen::write_text(std::string_view) {}
void ConsoleScreen::end_line() {}
void ConsoleScreen::scroll() {}
const Cell& ConsoleScreen::cell(int row, int column) const {
  return cells_[static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(columns_) +
                static_cast<std::size_t>(column - 1)];
}
Cell& ConsoleScreen::cell_at(int row, int column) {
  return const_cast<Cell&>(static_cast<const ConsoleScreen*>(this)->cell(row, column));
}

}  // namespace merivol

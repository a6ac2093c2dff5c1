/*
 * Keeps the cells of a screen in one vector, row after row, and gives them out by 1-based
 * position. Row text and the text search are both built on the checked cell access.
 */
#include "support/screen_snapshot.h"

#include <stdexcept>

namespace merivol::testing {

ScreenSnapshot::ScreenSnapshot(int rows, int columns)
    : rows_(rows), columns_(columns), cells_(static_cast<std::size_t>(rows * columns)) {}

const ScreenCell& ScreenSnapshot::cell(int row, int column) const {
  if (row < 1 || row > rows_ || column < 1 || column > columns_) {
    throw std::out_of_range("no cell at row " + std::to_string(row) + ", column " +
                            std::to_string(column));
  }
  // On 80 columns, row 2, column 1 is index 80.
  return cells_[static_cast<std::size_t>((row - 1) * columns_ + (column - 1))];
}

ScreenCell& ScreenSnapshot::cell(int row, int column) {
  // This object is not const, so the const that the shared lookup added may be taken off again.
  return const_cast<ScreenCell&>(static_cast<const ScreenSnapshot*>(this)->cell(row, column));
}

std::string ScreenSnapshot::row_text(int row) const {
  std::string text;
  std::string blanks;
  for (int column = 1; column <= columns_; ++column) {
    const std::string& glyph = cell(row, column).text;
    if (glyph == " ") {
      // Blanks wait here until another glyph follows: the cells "a", " ", "b", " " give "a b", and
      // a blank row gives an empty string.
      blanks += glyph;
    } else {
      text += blanks + glyph;
      blanks.clear();
    }
  }
  return text;
}

std::string to_string(const ScreenPosition& position) {
  return "row " + std::to_string(position.row) + ", column " + std::to_string(position.column);
}

bool screen_holds(const ScreenSnapshot& screen, std::string_view text) {
  for (int row = 1; row <= screen.rows(); ++row) {
    if (screen.row_text(row).find(text) != std::string::npos) return true;
  }
  return false;
}

}  // namespace merivol::testing

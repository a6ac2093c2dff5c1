/*
 * Holds a grid of expected cells that tests paint texts into, and compares a terminal snapshot
 * with it cell by cell. Painting splits a text into glyphs and stores them one per cell through
 * at(), whose bounds check the readers share, so a text that runs off the grid throws instead of
 * wrapping into the next row. Rows and columns count from 1 throughout. The comparison gathers its
 * mismatches into one report and adds the actual screen's rows to it.
 */
#include "support/expected_screen.h"

#include <sstream>
#include <stdexcept>

namespace merivol::testing {

ExpectedScreen::ExpectedScreen(int rows, int columns)
    : rows_(rows), columns_(columns), cells_(static_cast<std::size_t>(rows * columns)) {}

ExpectedScreen::Cell& ExpectedScreen::at(int row, int column) {
  // The const overload does the check and the lookup; casting const away is allowed because this
  // overload is chosen only for a non-const object.
  return const_cast<Cell&>(static_cast<const ExpectedScreen*>(this)->at(row, column));
}

const ExpectedScreen::Cell& ExpectedScreen::at(int row, int column) const {
  if (row < 1 || row > rows_ || column < 1 || column > columns_) {
    throw std::out_of_range("expected screen has no cell at row " + std::to_string(row) +
                            ", column " + std::to_string(column));
  }
  // Cells lie row after row: with 80 columns, row 2, column 1 is index (2 - 1) * 80 + 0 = 80.
  return cells_[static_cast<std::size_t>((row - 1) * columns_ + (column - 1))];
}

void ExpectedScreen::paint(const Paint& paint) {
  int column = paint.column;
  for (std::string& glyph : utf8_glyphs(paint.text)) {
    // When a text is too long, the glyphs that fit are already stored by the time at() throws.
    at(paint.row, column++) = Cell{std::move(glyph), paint.foreground};
  }
}

void ExpectedScreen::paint(const std::vector<Paint>& paints) {
  for (const Paint& each : paints) paint(each);
}

const std::string& ExpectedScreen::glyph(int row, int column) const {
  return at(row, column).glyph;
}

std::optional<int> ExpectedScreen::foreground(int row, int column) const {
  return at(row, column).foreground;
}

std::string ExpectedScreen::row_text(int row) const {
  std::string text;
  std::string blanks;
  for (int column = 1; column <= columns_; ++column) {
    const std::string& each = glyph(row, column);
    // Blanks are held back until a visible glyph follows, so "a  b" keeps its inner gap while
    // blanks at the end are never added.
    if (each == " ") {
      blanks += each;
    } else {
      text += blanks + each;
      blanks.clear();
    }
  }
  return text;
}

std::vector<std::string> utf8_glyphs(std::string_view text) {
  std::vector<std::string> glyphs;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The lead byte gives the length: 0x41 takes 1 byte, 0xC3 takes 2, 0xE2 takes 3, 0xF0 takes 4.
    // The text must be valid UTF-8, as continuation bytes are not checked.
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    glyphs.emplace_back(text.substr(i, length));
    i += length;
  }
  return glyphs;
}

::testing::AssertionResult screen_matches(const ScreenSnapshot& actual,
                                          const ExpectedScreen& expected) {
  // The loops below use the expected size for both screens, so differing sizes have to end the
  // comparison here.
  if (actual.rows() != expected.rows() || actual.columns() != expected.columns()) {
    return ::testing::AssertionFailure()
           << "screen is " << actual.rows() << "x" << actual.columns() << ", expected "
           << expected.rows() << "x" << expected.columns();
  }
  constexpr int kShown = 12;
  int mismatches = 0;
  std::ostringstream report;
  auto mismatch = [&](int row, int column, const std::string& what) {
    // Counting goes on after the details stop: 15 mismatches give 12 lines and then "...". One
    // cell can add several.
    if (mismatches++ < kShown) report << "\n  row " << row << ", column " << column << ": " << what;
  };
  for (int row = 1; row <= expected.rows(); ++row) {
    for (int column = 1; column <= expected.columns(); ++column) {
      const ScreenCell& cell = actual.cell(row, column);
      const std::string& glyph = expected.glyph(row, column);
      if (cell.text != glyph) {
        mismatch(row, column, "glyph \"" + cell.text + "\", expected \"" + glyph + "\"");
      }
      const auto foreground = expected.foreground(row, column);
      // A blank shows no foreground, so its colour is not compared even where a paint set one.
      if (glyph != " " && foreground && cell.foreground != *foreground) {
        mismatch(row, column,
                 "foreground " + std::to_string(cell.foreground) + ", expected " +
                     std::to_string(*foreground));
      }
      if (cell.background != 0) {
        mismatch(row, column, "background " + std::to_string(cell.background) + ", expected 0");
      }
      if (cell.blink) mismatch(row, column, "blinks");
    }
  }
  if (mismatches == 0) return ::testing::AssertionSuccess();
  auto failure = ::testing::AssertionFailure() << mismatches << " cell mismatches:" << report.str();
  if (mismatches > kShown) failure << "\n  ...";
  // Stops at row 1, so an entirely blank screen still prints one row.
  int last_written_row = actual.rows();
  while (last_written_row > 1 && actual.row_text(last_written_row).empty()) --last_written_row;
  failure << "\nscreen rows (the rest blank):";
  for (int row = 1; row <= last_written_row; ++row) {
    failure << "\n  " << (row < 10 ? " " : "") << row << " |" << actual.row_text(row);
  }
  return failure;
}

}  // namespace merivol::testing

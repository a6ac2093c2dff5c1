#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/screen_snapshot.h"

namespace merivol::testing {

// One text drawn at a position in one foreground colour, one glyph per cell.
struct Paint {
  int row;
  int column;
  std::string text;  // UTF-8
  int foreground;
};

// The screen a test expects: blank cells on a black background, with texts painted over
// them in order, later paints covering earlier ones.
class ExpectedScreen {
 public:
  ExpectedScreen(int rows, int columns);

  void paint(const Paint& paint);
  void paint(const std::vector<Paint>& paints);

  int rows() const { return rows_; }
  int columns() const { return columns_; }
  const std::string& glyph(int row, int column) const;
  // The foreground of a painted cell; nothing for a cell no paint reached.
  std::optional<int> foreground(int row, int column) const;
  // The glyphs of a row, trailing blanks dropped.
  std::string row_text(int row) const;

 private:
  struct Cell {
    std::string glyph = " ";
    std::optional<int> foreground;
  };
  Cell& at(int row, int column);
  const Cell& at(int row, int column) const;

  int rows_;
  int columns_;
  std::vector<Cell> cells_;
};

// Splits UTF-8 text into its characters.
std::vector<std::string> utf8_glyphs(std::string_view text);

// Every cell of `actual` against `expected`: the glyph everywhere, the foreground where a
// visible glyph was painted, background 0 and no blink everywhere. Lists the first
// mismatches by row and column.
::testing::AssertionResult screen_matches(const ScreenSnapshot& actual,
                                          const ExpectedScreen& expected);

}  // namespace merivol::testing

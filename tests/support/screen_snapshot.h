#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace merivol::testing {

// A colour the PC text palette cannot name: the terminal's default colour, or one outside
// the 16 palette colours.
inline constexpr int kNoPcColour = -1;

// One character cell as the terminal shows it.
struct ScreenCell {
  std::string text = " ";        // the glyph in UTF-8; a blank for an empty cell
  int foreground = kNoPcColour;  // PC colour number 0-15
  int background = kNoPcColour;  // PC colour number 0-7 (8-15 for a bright background)
  bool blink = false;
};

// 1-based, row 1 at the top.
struct ScreenPosition {
  int row = 1;
  int column = 1;
  friend bool operator==(const ScreenPosition&, const ScreenPosition&) = default;
};

// The terminal's screen at one moment: cells, cursor and cursor visibility.
class ScreenSnapshot {
 public:
  ScreenSnapshot() = default;
  ScreenSnapshot(int rows, int columns);

  int rows() const { return rows_; }
  int columns() const { return columns_; }

  // 1-based; throws std::out_of_range outside the screen.
  const ScreenCell& cell(int row, int column) const;
  ScreenCell& cell(int row, int column);
  // The glyphs of a row, trailing blanks dropped.
  std::string row_text(int row) const;

  ScreenPosition cursor;
  bool cursor_visible = true;

 private:
  int rows_ = 0;
  int columns_ = 0;
  std::vector<ScreenCell> cells_;
};

std::string to_string(const ScreenPosition& position);

// Whether any row of the screen holds `text`.
bool screen_holds(const ScreenSnapshot& screen, std::string_view text);

}  // namespace merivol::testing

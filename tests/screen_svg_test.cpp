// The SVG of a screen: every cell at its place on the grid, in the PC colours, the line and
// block glyphs as joined rectangles.
#include "docs/tools/screen_svg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/case_names.h"

namespace merivol::testing {
namespace {

using pictures::screen_svg;

// Rows and columns count from 1, as ScreenPosition does in the cases. A cell that no Painted names
// keeps what a new ScreenSnapshot holds.
struct Painted {
  int row;
  int column;
  std::string text;  // one glyph a cell
  int foreground = 7;
  int background = 0;
};

// The elements must each be found in the picture, but that alone would let stray or unjoined
// rectangles through. The exact count of rectangles closes that gap.
struct SvgCase {
  const char* name;
  std::vector<Painted> cells;
  ScreenPosition cursor;
  bool cursor_visible;
  // One string may span several lines with "\n" between them, which pins a group's fill to the
  // first shape drawn in it. The last line end is left off, since the test adds it.
  std::vector<std::string> elements;  // lines the picture holds
  // BackgroundRunsJoin expects 3: the full background, one run of three cells on row 1 (3 x 12 =
  // 36 wide) and one cell on row 2. Without joining there would be 5.
  int rects;                          // every <rect>, the full background one included
};

// UTF-8 glyphs one by one.
std::vector<std::string> glyphs(const std::string& text) {
  std::vector<std::string> out;
  // The header has no step of its own: the body moves on by the length of the glyph it found.
  for (std::size_t i = 0; i < text.size();) {
    // Starting at 1 takes the lead byte unread, so the loop advances even on a stray continuation
    // byte. For ═, which is three bytes, the two bytes of the form 10xxxxxx raise it to 3.
    std::size_t length = 1;
    while (i + length < text.size() && (text[i + length] & 0xC0) == 0x80) ++length;
    out.push_back(text.substr(i, length));
    i += length;
  }
  return out;
}

// Each glyph takes one column, and spaces become painted cells too. In "ab  cde" from column 3,
// the c lands in column 7, hence x = 8 + 12 x 6 = 80 in its case.
std::vector<Painted> text_at(int row, int column, const std::string& text, int foreground = 7,
                             int background = 0) {
  std::vector<Painted> cells;
  for (const std::string& glyph : glyphs(text)) {
    cells.push_back({row, column++, glyph, foreground, background});
  }
  return cells;
}

// Parts are joined in the order given and may share a row, as the two colours of one word do.
// Should two parts name the same cell, the later one wins when the test paints them.
std::vector<Painted> rows_of(std::vector<std::vector<Painted>> parts) {
  std::vector<Painted> cells;
  for (const auto& part : parts) cells.insert(cells.end(), part.begin(), part.end());
  return cells;
}

// Counts matches that do not overlap, resuming after the end of each. The needle must not be
// empty, or the search would stay at the same place for ever.
int count_of(const std::string& haystack, const std::string& needle) {
  int count = 0;
  for (std::size_t at = haystack.find(needle); at != std::string::npos;
       at = haystack.find(needle, at + needle.size())) {
    ++count;
  }
  return count;
}

// Cells are 12 x 24 units inside a margin of 8: column c starts at x = 8 + 12 (c - 1), row r
// at y = 8 + 24 (r - 1); text stands on y = top + 18; a stroke is 2 thick, the two strokes
// of a double line 3 either side of the middle.
class ScreenSvg : public ::testing::TestWithParam<SvgCase> {};

TEST_P(ScreenSvg, PlacesEveryCellOnTheGrid) {
  const SvgCase& c = GetParam();
  // Four rows of ten columns give the size checked below: 8 + 10 x 12 + 8 = 136 wide and 8 + 4 x
  // 24 + 8 = 112 high.
  ScreenSnapshot screen(4, 10);
  for (const Painted& p : c.cells) {
    screen.cell(p.row, p.column) = {p.text, p.foreground, p.background, false};
  }
  screen.cursor = c.cursor;
  screen.cursor_visible = c.cursor_visible;

  const std::string svg = screen_svg(screen, {4, 10}, "a <small> & plain screen");

  // Searching backwards from position 0 can match only at the very start, so anything written
  // ahead of the svg tag fails the test.
  EXPECT_EQ(svg.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"136\" height=\"112\"", 0),
            0u)
      << svg;
  EXPECT_NE(svg.find("<title>a &lt;small&gt; &amp; plain screen</title>"), std::string::npos);
  for (const std::string& element : c.elements) {
    // The added line end stops an element from passing as the mere beginning of a longer line.
    EXPECT_NE(svg.find(element + "\n"), std::string::npos) << element << "\nin\n" << svg;
  }
  // For CursorOutsideTheAreaNotDrawn, which lists no elements, this count is what shows that no
  // cursor was drawn.
  EXPECT_EQ(count_of(svg, "<rect "), c.rects) << svg;
}

// The numbers follow from the grid. In CornerAndSideJoin the cell's middle is x = 14, y = 20, so
// the stem starts at x = 13 and the strokes at y = 16 and 22; the stem runs from 16 to 56, the
// bottom of row 2, and the strokes from 13 to 32, the right edge of column 2. The cursor in row 2
// fills y = 53 to 56, the last three units of its cell.
INSTANTIATE_TEST_SUITE_P(
    Pictures, ScreenSvg,
    ::testing::Values(
        SvgCase{"BlankScreen",
                {},
                {1, 1},
                false,
                {"<rect width=\"136\" height=\"112\" fill=\"#000000\"/>"},
                1},
        SvgCase{"WordsPinnedToTheirCells",
                text_at(2, 3, "ab  cde"),
                {1, 1},
                false,
                {"<text x=\"32\" y=\"50\" textLength=\"24\">ab</text>",
                 "<text x=\"80\" y=\"50\" textLength=\"36\">cde</text>"},
                1},
        SvgCase{"MarkupCharactersEscaped",
                text_at(1, 1, "<&>\""),
                {1, 1},
                false,
                {"<text x=\"8\" y=\"26\" textLength=\"48\">&lt;&amp;&gt;&quot;</text>"},
                1},
        SvgCase{"ColourChangeSplitsAWord",
                rows_of({text_at(1, 1, "ab", 1), text_at(1, 3, "cd", 14)}),
                {1, 1},
                false,
                {"<g fill=\"#0000aa\">\n<text x=\"8\" y=\"26\" textLength=\"24\">ab</text>",
                 "<g fill=\"#ffff55\">\n<text x=\"32\" y=\"26\" textLength=\"24\">cd</text>"},
                1},
        SvgCase{"BackgroundRunsJoin",
                rows_of({text_at(1, 2, "   ", 7, 4), text_at(2, 2, "x", 7, 4)}),
                {1, 1},
                false,
                {"<g fill=\"#aa0000\">\n<rect x=\"20\" y=\"8\" width=\"36\" height=\"24\"/>\n"
                 "<rect x=\"20\" y=\"32\" width=\"12\" height=\"24\"/>"},
                3},
        SvgCase{"DoubleLineIsTwoStrokes",
                text_at(1, 2, "═══", 8),
                {1, 1},
                false,
                {"<g fill=\"#555555\">\n<rect x=\"20\" y=\"16\" width=\"36\" height=\"2\"/>\n"
                 "<rect x=\"20\" y=\"22\" width=\"36\" height=\"2\"/>"},
                3},
        // The stem of ╒ starts at the upper stroke, and the │ below it continues it.
        SvgCase{"CornerAndSideJoin",
                rows_of({text_at(1, 1, "╒═"), text_at(2, 1, "│")}),
                {1, 1},
                false,
                {"<rect x=\"13\" y=\"16\" width=\"2\" height=\"40\"/>",
                 "<rect x=\"13\" y=\"16\" width=\"19\" height=\"2\"/>",
                 "<rect x=\"13\" y=\"22\" width=\"19\" height=\"2\"/>"},
                4},
        // The stem of ╤ hangs from the lower stroke.
        SvgCase{"TeeStemFromTheLowerStroke",
                text_at(1, 1, "╤"),
                {1, 1},
                false,
                {"<rect x=\"13\" y=\"22\" width=\"2\" height=\"10\"/>"},
                4},
        SvgCase{"BlocksJoinIntoOneRectangle",
                rows_of({text_at(1, 1, "██", 14), text_at(2, 1, "██", 14)}),
                {1, 1},
                false,
                {"<rect x=\"8\" y=\"8\" width=\"24\" height=\"48\"/>"},
                2},
        SvgCase{"DoubleBothWaysLeftToTheFont",
                text_at(1, 1, "╬"),
                {1, 1},
                false,
                {"<text x=\"8\" y=\"26\" textLength=\"12\">╬</text>"},
                1},
        SvgCase{"CursorUnderItsCell",
                {},
                {2, 3},
                true,
                {"<rect x=\"32\" y=\"53\" width=\"12\" height=\"3\"/>"},
                2},
        SvgCase{"CursorOutsideTheAreaNotDrawn", {}, {5, 1}, true, {}, 1}),
    case_name);

}  // namespace
}  // namespace merivol::testing

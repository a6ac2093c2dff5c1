#include "screen_svg.h"

#include <algorithm>
#include <array>
#include <map>
#include <tuple>
#include <vector>

namespace merivol::pictures {
namespace {

using testing::kNoPcColour;
using testing::ScreenCell;

// The grid in SVG units: a monospace font of 20 units advances about 12 units a glyph.
constexpr int kCellWidth = 12;
constexpr int kCellHeight = 24;
constexpr int kFontSize = 20;
constexpr int kBaseline = 18;  // below the top of a cell
constexpr int kMargin = 8;     // around the grid, in the background colour of the screen
constexpr int kStroke = 2;     // thickness of a drawn line
constexpr int kDoubleGap = 3;  // the strokes of a double line lie this far from the middle
constexpr int kCursorHeight = 3;
constexpr std::string_view kFontFamily =
    "'DejaVu Sans Mono', Menlo, Consolas, 'Liberation Mono', monospace";

// The colours of the PC text modes, by PC colour number (the VGA palette).
constexpr std::array<std::string_view, 16> kPalette = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff"};
std::string palette(int colour) { return std::string(kPalette[static_cast<std::size_t>(colour)]); }

// What a cell in the terminal's own default colours is drawn in.
constexpr int kDefaultForeground = 7;
constexpr int kDefaultBackground = 0;
constexpr int kCursorColour = 7;

int foreground_of(const ScreenCell& cell) {
  return cell.foreground == kNoPcColour ? kDefaultForeground : cell.foreground;
}
int background_of(const ScreenCell& cell) {
  return cell.background == kNoPcColour ? kDefaultBackground : cell.background;
}

// A line glyph by its four arms. Lines double in one direction only are drawn; the glyphs
// with double lines both ways are left to the font.
enum class Arm { kNone, kSingle, kDouble };
struct LineGlyph {
  std::string_view text;
  Arm up, down, left, right;
};
constexpr Arm o = Arm::kNone;
constexpr Arm s = Arm::kSingle;
constexpr Arm d = Arm::kDouble;
constexpr LineGlyph kLineGlyphs[] = {
    {"─", o, o, s, s}, {"│", s, s, o, o}, {"┌", o, s, o, s}, {"┐", o, s, s, o}, {"└", s, o, o, s},
    {"┘", s, o, s, o}, {"├", s, s, o, s}, {"┤", s, s, s, o}, {"┬", o, s, s, s}, {"┴", s, o, s, s},
    {"┼", s, s, s, s}, {"═", o, o, d, d}, {"║", d, d, o, o}, {"╒", o, s, o, d}, {"╓", o, d, o, s},
    {"╕", o, s, d, o}, {"╖", o, d, s, o}, {"╘", s, o, o, d}, {"╙", d, o, o, s}, {"╛", s, o, d, o},
    {"╜", d, o, s, o}, {"╞", s, s, o, d}, {"╟", d, d, o, s}, {"╡", s, s, d, o}, {"╢", d, d, s, o},
    {"╤", o, s, d, d}, {"╥", o, d, s, s}, {"╧", s, o, d, d}, {"╨", d, o, s, s}, {"╪", s, s, d, d},
    {"╫", d, d, s, s},
};

// A block glyph as the part of its cell it fills, in halves: left, top, width, height.
struct BlockGlyph {
  std::string_view text;
  int left, top, width, height;
};
constexpr BlockGlyph kBlockGlyphs[] = {
    {"█", 0, 0, 2, 2}, {"▀", 0, 0, 2, 1}, {"▄", 0, 1, 2, 1}, {"▌", 0, 0, 1, 2}, {"▐", 1, 0, 1, 2},
};

struct Rect {
  int x, y, width, height;
};

// The rectangles of each colour, joined where they touch along a row or a column.
class RectSet {
 public:
  void add(int colour, Rect rect) { by_colour_[colour].push_back(rect); }
  bool empty() const { return by_colour_.empty(); }

  void write(std::string& svg) {
    for (auto& [colour, rects] : by_colour_) {
      join(
          rects, [](const Rect& r) { return std::tie(r.y, r.height, r.x); }, &Rect::x, &Rect::width,
          &Rect::y, &Rect::height);
      join(
          rects, [](const Rect& r) { return std::tie(r.x, r.width, r.y); }, &Rect::y, &Rect::height,
          &Rect::x, &Rect::width);
      std::sort(rects.begin(), rects.end(), [](const Rect& a, const Rect& b) {
        return std::tie(a.y, a.x) < std::tie(b.y, b.x);
      });
      svg += "<g fill=\"" + palette(colour) + "\">\n";
      for (const Rect& r : rects) {
        svg += "<rect x=\"" + std::to_string(r.x) + "\" y=\"" + std::to_string(r.y) +
               "\" width=\"" + std::to_string(r.width) + "\" height=\"" + std::to_string(r.height) +
               "\"/>\n";
      }
      svg += "</g>\n";
    }
  }

 private:
  // Joins rectangles that share a band (the same start and extent across) and touch or
  // overlap along it.
  template <typename Key>
  static void join(std::vector<Rect>& rects, Key key, int Rect::*start, int Rect::*extent,
                   int Rect::*band_start, int Rect::*band_extent) {
    std::sort(rects.begin(), rects.end(),
              [&](const Rect& a, const Rect& b) { return key(a) < key(b); });
    std::vector<Rect> joined;
    for (const Rect& r : rects) {
      if (!joined.empty()) {
        Rect& last = joined.back();
        if (last.*band_start == r.*band_start && last.*band_extent == r.*band_extent &&
            last.*start + last.*extent >= r.*start) {
          last.*extent = std::max(last.*start + last.*extent, r.*start + r.*extent) - last.*start;
          continue;
        }
      }
      joined.push_back(r);
    }
    rects = std::move(joined);
  }

  std::map<int, std::vector<Rect>> by_colour_;
};

int cell_left(int column) { return kMargin + (column - 1) * kCellWidth; }
int cell_top(int row) { return kMargin + (row - 1) * kCellHeight; }

// The strokes of a line glyph. A stroke that has no arm on one side ends at the crossing
// stroke: at its far edge for a corner, at its near edge where that stroke runs through
// (the stem of ╤ hangs from the lower of the two lines, the stem of ╒ from the upper).
void add_line_glyph(RectSet& rects, int colour, const LineGlyph& glyph, int x, int y) {
  const Arm across = std::max(glyph.left, glyph.right);
  const Arm upright = std::max(glyph.up, glyph.down);
  const auto offsets = [](Arm arm) {
    return arm == Arm::kDouble ? std::vector<int>{-kDoubleGap, kDoubleGap} : std::vector<int>{0};
  };
  const auto reach = [](Arm crossing, bool crossing_runs_through) {
    if (crossing != Arm::kDouble) return kStroke / 2;
    return crossing_runs_through ? -kDoubleGap + kStroke / 2 : kDoubleGap + kStroke / 2;
  };
  const int middle_x = x + kCellWidth / 2;
  const int middle_y = y + kCellHeight / 2;
  if (across != Arm::kNone) {
    const int to_middle = reach(upright, glyph.up != Arm::kNone && glyph.down != Arm::kNone);
    const int from = glyph.left != Arm::kNone ? x : middle_x - to_middle;
    const int to = glyph.right != Arm::kNone ? x + kCellWidth : middle_x + to_middle;
    for (int offset : offsets(across)) {
      rects.add(colour, {from, middle_y + offset - kStroke / 2, to - from, kStroke});
    }
  }
  if (upright != Arm::kNone) {
    const int to_middle = reach(across, glyph.left != Arm::kNone && glyph.right != Arm::kNone);
    const int from = glyph.up != Arm::kNone ? y : middle_y - to_middle;
    const int to = glyph.down != Arm::kNone ? y + kCellHeight : middle_y + to_middle;
    for (int offset : offsets(upright)) {
      rects.add(colour, {middle_x + offset - kStroke / 2, from, kStroke, to - from});
    }
  }
}

// Draws the glyph as rectangles when it is a line or block glyph; false for any other.
bool add_drawn_glyph(RectSet& rects, int colour, std::string_view text, int x, int y) {
  for (const LineGlyph& glyph : kLineGlyphs) {
    if (glyph.text == text) {
      add_line_glyph(rects, colour, glyph, x, y);
      return true;
    }
  }
  for (const BlockGlyph& block : kBlockGlyphs) {
    if (block.text == text) {
      rects.add(colour, {x + block.left * kCellWidth / 2, y + block.top * kCellHeight / 2,
                         block.width * kCellWidth / 2, block.height * kCellHeight / 2});
      return true;
    }
  }
  return false;
}

std::string escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// One word of text: the glyphs of neighbouring cells in one colour, up to a blank.
struct Word {
  int row, column, cells;
  std::string text;
};

}  // namespace

std::string screen_svg(const testing::ScreenSnapshot& screen, PictureArea area,
                       std::string_view title) {
  const int width = 2 * kMargin + area.columns * kCellWidth;
  const int height = 2 * kMargin + area.rows * kCellHeight;

  RectSet backgrounds;
  RectSet drawn;
  std::map<int, std::vector<Word>> words;  // by colour
  for (int row = 1; row <= area.rows; ++row) {
    int open_word_colour = -1;  // none
    for (int column = 1; column <= area.columns; ++column) {
      const ScreenCell& cell = screen.cell(row, column);
      const int x = cell_left(column);
      const int y = cell_top(row);
      if (background_of(cell) != kDefaultBackground) {
        backgrounds.add(background_of(cell), {x, y, kCellWidth, kCellHeight});
      }
      const int colour = foreground_of(cell);
      if (cell.text == " " || add_drawn_glyph(drawn, colour, cell.text, x, y)) {
        open_word_colour = -1;
        continue;
      }
      if (open_word_colour != colour) {
        words[colour].push_back({row, column, 0, ""});
        open_word_colour = colour;
      }
      Word& word = words[colour].back();
      word.text += cell.text;  // empty for the right half of a wide glyph
      ++word.cells;
    }
  }
  if (screen.cursor_visible && screen.cursor.row <= area.rows &&
      screen.cursor.column <= area.columns) {
    drawn.add(kCursorColour, {cell_left(screen.cursor.column),
                              cell_top(screen.cursor.row) + kCellHeight - kCursorHeight, kCellWidth,
                              kCursorHeight});
  }

  const std::string size =
      "width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) + "\"";
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" " + size + " viewBox=\"0 0 " +
                    std::to_string(width) + " " + std::to_string(height) +
                    "\" role=\"img\" aria-label=\"" + escaped(title) + "\">\n";
  svg += "<title>" + escaped(title) + "</title>\n";
  svg += "<rect " + size + " fill=\"" + palette(kDefaultBackground) + "\"/>\n";
  svg += "<g shape-rendering=\"crispEdges\">\n";
  backgrounds.write(svg);
  drawn.write(svg);
  svg += "</g>\n";
  if (!words.empty()) {
    svg += "<g font-family=\"" + std::string(kFontFamily) + "\" font-size=\"" +
           std::to_string(kFontSize) + "\">\n";
    for (const auto& [colour, list] : words) {
      svg += "<g fill=\"" + palette(colour) + "\">\n";
      for (const Word& word : list) {
        svg += "<text x=\"" + std::to_string(cell_left(word.column)) + "\" y=\"" +
               std::to_string(cell_top(word.row) + kBaseline) + "\" textLength=\"" +
               std::to_string(word.cells * kCellWidth) + "\">" + escaped(word.text) + "</text>\n";
      }
      svg += "</g>\n";
    }
    svg += "</g>\n";
  }
  svg += "</svg>\n";
  return svg;
}

}  // namespace merivol::pictures

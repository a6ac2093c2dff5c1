#pragma once

#include <string>
#include <string_view>

#include "support/screen_snapshot.h"

namespace merivol::pictures {

// The part of a screen that a picture shows: rows 1 to `rows`, columns 1 to `columns`.
struct PictureArea {
  int rows;
  int columns;
};

// The screen as an SVG picture: every cell at its place on a fixed grid, backgrounds as
// rectangles, the line and block glyphs drawn as rectangles of their own (so that they join
// whatever font the viewer has), the other glyphs as text in a monospace font, each word
// pinned to its cells' width, and the cursor where the terminal shows it. PC colours are
// drawn in the standard VGA text palette. The same screen gives the same bytes.
std::string screen_svg(const testing::ScreenSnapshot& screen, PictureArea area,
                       std::string_view title);

}  // namespace merivol::pictures

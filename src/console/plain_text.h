#pragma once

#include <string>

#include "console/console_screen.h"
#include "console/glyphs.h"

namespace merivol {

// Rows first_row to last_row of the screen as text lines: glyphs only, trailing blanks
// dropped, each line ending in "\n".
std::string plain_text_rows(const ConsoleScreen& screen, int first_row, int last_row,
                            GlyphSet glyphs);

}  // namespace merivol

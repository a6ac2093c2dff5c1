#pragma once

#include <string>

#include "console/console_screen.h"
#include "console/glyphs.h"

namespace merivol {

// Rows first_row to last_row of the screen as text lines: glyphs only, trailing blanks
// dropped, each line ending in "\n".
std::string plain_text_rows(const ConsoleScreen& screen, int first_row, int last_row,
                            GlyphSet glyphs);

// The last row a plain-text copy of the screen must hold: the cursor's, or a lower one that
// shows something (a break can stop the drawing with the cursor above rows already drawn).
int last_row_to_report(const ConsoleScreen& screen);

// The screen as a process without a display reports it when its run ends: rows 1 to the last
// one to report.
std::string plain_text_screen(const ConsoleScreen& screen, GlyphSet glyphs);

}  // namespace merivol

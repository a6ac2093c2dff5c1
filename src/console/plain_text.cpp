/*
 * Copies a console screen into text lines: last_row_to_report picks where the copy ends, and
 * plain_text_rows builds the rows up to there.
 */
#include "console/plain_text.h"

namespace merivol {

std::string plain_text_rows(const ConsoleScreen& screen, int first_row, int last_row,
                            GlyphSet glyphs) {
  std::string text;
  for (int row = first_row; row <= last_row; ++row) {
    std::string line;
    std::size_t kept = 0;
    for (int column = 1; column <= screen.columns(); ++column) {
      const std::string_view shown = glyph(glyphs, screen.cell(row, column).character);
      line += shown;
      // Counted in bytes, not columns, as a UTF-8 glyph may take three; inner blanks stay, so "A B
      // " keeps 3.
      if (shown != kBlankGlyph) kept = line.size();
    }
    line.resize(kept);
    text += line;
    text += '\n';
  }
  return text;
}

int last_row_to_report(const ConsoleScreen& screen) {
  // Goes upward from the bottom, so the first mark found is the lowest one.
  for (int row = screen.rows(); row > screen.cursor().row; --row) {
    for (int column = 1; column <= screen.columns(); ++column) {
      if (!shows_as_blank(screen.cell(row, column).character)) return row;
    }
  }
  return screen.cursor().row;
}

std::string plain_text_screen(const ConsoleScreen& screen, GlyphSet glyphs) {
  return plain_text_rows(screen, 1, last_row_to_report(screen), glyphs);
}

}  // namespace merivol

/*
 * Builds the expected status screen from lists of Paint items, each giving a row, a column, a text
 * and a colour. expected_screen paints the frame first and an outcome over it. The outcomes all
 * come from outcome_fields, so they fill the same five places and differ in text and colour only.
 */
#include "support/status_picture.h"

namespace merivol::testing {

// A glyph can be several bytes of UTF-8, so the repeat constructor of std::string would not do.
// Zero or fewer times gives an empty string.
std::string repeat(std::string_view glyph, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += glyph;
  return text;
}

std::string indicator_block() { return repeat("█", 6); }

// Order matters in row 1: the title fills columns 31 to 42, inside the 14 spaces painted just
// before it. The three labels all end in column 34, as 19 + 16 - 1 for "Files to Rotate:".
std::vector<Paint> status_frame() {
  const std::string left_piece = repeat("═", 6) + "╡";
  const std::string right_piece = "╞" + repeat("═", 6);
  return {
      {1, 22, "─ ─ ──=≡" + std::string(14, ' ') + "≡=── ─ ─", 3},
      {1, 31, "MERIVOL v1.1", 11},
      {3, 18, "╒" + repeat("═", 36) + "╕", 7},
      {4, 12, left_piece, 8},
      {6, 12, left_piece, 8},
      {4, 55, right_piece, 7},
      {6, 55, right_piece, 7},
      {5, 18, "│", 8},
      {5, 55, "│", 7},
      {7, 18, "╘" + repeat("═", 36) + "╛", 8},
      {4, 19, "Files to Rotate:", 9},
      {5, 24, "Completion:", 9},
      {6, 21, "Error Message:", 9},
  };
}

// Values start in column 36 and the right side stands in column 55, so a text of more than 19
// columns would paint over it.
std::vector<Paint> outcome_fields(const std::string& count, const std::string& completion,
                                  int completion_colour, const std::string& message,
                                  int message_colour) {
  return {
      {4, 36, count, 10},
      {5, 36, completion, completion_colour},
      {5, 12, indicator_block(), completion_colour},
      {5, 56, indicator_block(), completion_colour},
      {6, 36, message, message_colour},
  };
}

std::vector<Paint> rotated(int files) {
  return outcome_fields(std::to_string(files), "Successful", 14, "None", 15);
}

std::vector<Paint> too_few_files() { return outcome_fields("1", "ERROR", 4, "ONLY 1 FILE!!", 7); }

std::vector<Paint> no_config_file() {
  return outcome_fields("?", "ERROR", 4, "NO CONFIG FILE!!", 7);
}

ExpectedScreen expected_screen(const std::vector<Paint>& outcome, int rows, int columns) {
  ExpectedScreen screen(rows, columns);
  screen.paint(status_frame());
  screen.paint(outcome);
  return screen;
}

// The last name ends with CR LF too; without names only the first line is left.
std::string config_file(const std::vector<std::string>& names) {
  std::string text = "rotation list\r\n";
  for (const std::string& name : names) text += name + "\r\n";
  return text;
}

const std::vector<std::string>& rotated_three_picture() {
  static const std::vector<std::string> picture = {
      "                     ─ ─ ──=≡ MERIVOL v1.1 ≡=── ─ ─",
      "",
      "                 ╒════════════════════════════════════╕",
      "           ══════╡Files to Rotate: 3                  ╞══════",
      "           ██████│     Completion: Successful         │██████",
      "           ══════╡  Error Message: None               ╞══════",
      "                 ╘════════════════════════════════════╛",
  };
  return picture;
}

}  // namespace merivol::testing

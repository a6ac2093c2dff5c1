// The program on terminals of every kind: without colour, without cursor addressing, in a
// locale that is not UTF-8, and smaller than the screen needs. Each run is on a real
// pseudo-terminal read back through a terminal emulator, with the files it leaves.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/case_names.h"
#include "support/expected_screen.h"
#include "support/file_set.h"
#include "support/merivol_command.h"
#include "support/pty_terminal.h"
#include "support/status_picture.h"
#include "support/temp_dir.h"

namespace merivol::testing {
namespace {

using Environment = std::map<std::string, std::optional<std::string>>;

// Three files listed in the default configuration file, and what the directory holds after
// one rotation: every name takes the contents of the name listed after it.
class ThreeFiles {
 public:
  ThreeFiles() {
    const std::vector<std::string> names = {"A.DAT", "B.DAT", "C.DAT"};
    const FileSet before = make_files(dir_, names);
    dir_.write("MERIVOL.CFG", config_file(names));
    for (std::size_t i = 0; i < names.size(); ++i) {
      rotated_[names[i]] = before.at(names[(i + 1) % names.size()]);
    }
    rotated_["MERIVOL.CFG"] = config_file(names);
  }

  const TempDir& dir() const { return dir_; }
  const FileSet& rotated() const { return rotated_; }

  ChildCommand command(const Environment& environment) const {
    ChildCommand command = merivol_command(dir_);
    command.environment = environment;
    return command;
  }

 private:
  TempDir dir_;
  FileSet rotated_;
};

// The parameter lists of every SGR sequence (ESC [ ... m) in `bytes`.
std::vector<std::string> sgr_parameters(std::string_view bytes) {
  std::vector<std::string> found;
  for (std::size_t at = bytes.find("\x1b["); at != std::string_view::npos;
       at = bytes.find("\x1b[", at + 1)) {
    std::size_t end = at + 2;
    while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7E)) ++end;
    if (end < bytes.size() && bytes[end] == 'm') {
      found.emplace_back(bytes.substr(at + 2, end - at - 2));
    }
  }
  return found;
}

// ---------------------------------------------------------------------------------------
// NO_COLOR: set to any text but the empty one, the same screen without a colour escape.

struct ColourCase {
  std::string name;
  std::optional<std::string> no_color;  // nullopt: not set
  bool colours;
};

const std::vector<ColourCase> kColourCases = {
    {"NotSet", std::nullopt, true},
    {"SetButEmpty", "", true},
    {"SetToOne", "1", false},
    // Any value counts, also one that reads as "no".
    {"SetToZero", "0", false},
};

class NoColor : public ::testing::TestWithParam<ColourCase> {};

TEST_P(NoColor, DrawsTheSameScreenWithOrWithoutColours) {
  const ColourCase& c = GetParam();
  const ThreeFiles files;

  const TerminalRun run = run_in_terminal(files.command({{"NO_COLOR", c.no_color}}));

  EXPECT_EQ(describe(run.exit), "exit code 0");
  const ExpectedScreen expected = expected_screen(rotated(3));
  for (int row = 1; row <= expected.rows(); ++row) {
    EXPECT_EQ(run.screen.row_text(row), expected.row_text(row)) << "row " << row;
  }
  EXPECT_EQ(to_string(run.screen.cursor), to_string({8, 1}));
  EXPECT_TRUE(run.screen.cursor_visible);
  EXPECT_EQ(files_in(files.dir()), files.rotated());

  if (c.colours) {
    EXPECT_TRUE(screen_matches(run.screen, expected));
    return;
  }
  for (const std::string& parameters : sgr_parameters(run.raw_bytes)) {
    EXPECT_TRUE(parameters.empty() || parameters == "0")
        << "only a plain reset may be sent, not ESC[" << parameters << "m";
  }
  for (int row = 1; row <= run.screen.rows(); ++row) {
    for (int column = 1; column <= run.screen.columns(); ++column) {
      const ScreenCell& cell = run.screen.cell(row, column);
      ASSERT_EQ(cell.foreground, kNoPcColour) << "row " << row << ", column " << column;
      ASSERT_EQ(cell.background, kNoPcColour) << "row " << row << ", column " << column;
      ASSERT_FALSE(cell.blink) << "row " << row << ", column " << column;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, NoColor, ::testing::ValuesIn(kColourCases), case_name);

// ---------------------------------------------------------------------------------------
// A terminal that cannot place text (TERM dumb, empty or not set): the screen comes out once
// as plain text on standard error, and the terminal itself gets nothing.

struct DumbTerminalCase {
  std::string name;
  std::optional<std::string> term;  // nullopt: not set
};

const std::vector<DumbTerminalCase> kDumbTerminalCases = {
    {"Dumb", "dumb"},
    {"Empty", ""},
    {"NotSet", std::nullopt},
};

class DumbTerminal : public ::testing::TestWithParam<DumbTerminalCase> {};

TEST_P(DumbTerminal, WritesThePlainTextScreenToStandardErrorOnly) {
  const ThreeFiles files;
  const TempDir elsewhere;
  ChildCommand command = files.command({{"TERM", GetParam().term}});
  command.stderr_file = elsewhere / "stderr.txt";

  const TerminalRun run = run_in_terminal(command);

  EXPECT_EQ(describe(run.exit), "exit code 0");
  EXPECT_EQ(run.raw_bytes, "") << "the terminal is left alone";
  const ExpectedScreen expected = expected_screen(rotated(3));
  std::string rows_to_the_cursor;
  for (int row = 1; row <= 7; ++row) rows_to_the_cursor += expected.row_text(row) + "\n";
  EXPECT_EQ(elsewhere.read("stderr.txt"), rows_to_the_cursor);
  EXPECT_EQ(files_in(files.dir()), files.rotated());
}

INSTANTIATE_TEST_SUITE_P(Runs, DumbTerminal, ::testing::ValuesIn(kDumbTerminalCases), case_name);

// ---------------------------------------------------------------------------------------
// The locale's character set: UTF-8 shows the real glyphs; any other falls back to ASCII
// lines and blocks. The locale name in force is the first of LC_ALL, LC_CTYPE and LANG that
// is not empty; the character set it names decides, whether the system has that locale or
// not, as the terminal is taken to be what the environment says. Only a name without a
// character set is looked up, and one the system does not have leaves the "C" locale.

struct LocaleCase {
  std::string name;
  Environment environment;
  bool utf8;
};

const std::vector<LocaleCase> kLocaleCases = {
    {"LangUtf8", {{"LANG", "C.UTF-8"}}, true},
    {"LangUtf8InLowerCase", {{"LANG", "C.utf8"}}, true},
    {"LcAllUtf8OverLangC", {{"LANG", "C"}, {"LC_ALL", "C.UTF-8"}}, true},
    {"LangC", {{"LANG", "C"}}, false},
    {"LcAllCOverLangUtf8", {{"LANG", "C.UTF-8"}, {"LC_ALL", "C"}}, false},
    {"LcCtypeCOverLangUtf8", {{"LANG", "C.UTF-8"}, {"LC_CTYPE", "C"}}, false},
    {"NoLocaleVariables", {{"LANG", std::nullopt}}, false},
    {"Utf8NameNotInstalled", {{"LANG", "xx_YY.UTF-8"}}, true},
    {"NamedLatin1", {{"LANG", "de_DE.ISO-8859-1"}}, false},
    {"NoCodesetNotInstalled", {{"LANG", "xx_YY"}}, false},
};

// The rotated screen in ASCII; ≡ has no lookalike and shows as '?'.
const std::vector<std::string> kAsciiPicture = {
    "                     - - --== MERIVOL v1.1 ==-- - -",
    "",
    "                 +====================================+",
    "           ======+Files to Rotate: 3                  +======",
    "           ######|     Completion: Successful         |######",
    "           ======+  Error Message: None               +======",
    "                 +====================================+",
};

bool is_ascii(std::string_view bytes) {
  for (const char byte : bytes) {
    if (static_cast<unsigned char>(byte) >= 0x80) return false;
  }
  return true;
}

class LocaleCharacterSet : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(LocaleCharacterSet, PicksGlyphsTheTerminalShows) {
  const LocaleCase& c = GetParam();
  const ThreeFiles files;

  const TerminalRun run = run_in_terminal(files.command(c.environment));

  EXPECT_EQ(describe(run.exit), "exit code 0");
  EXPECT_EQ(to_string(run.screen.cursor), to_string({8, 1}));
  EXPECT_EQ(files_in(files.dir()), files.rotated());
  if (c.utf8) {
    EXPECT_TRUE(screen_matches(run.screen, expected_screen(rotated(3))));
    return;
  }
  EXPECT_TRUE(is_ascii(run.raw_bytes)) << "no byte above 0x7F is sent";
  for (int row = 1; row <= 7; ++row) {
    EXPECT_EQ(run.screen.row_text(row), kAsciiPicture[static_cast<std::size_t>(row - 1)])
        << "row " << row;
  }
  for (int row = 8; row <= 25; ++row) EXPECT_EQ(run.screen.row_text(row), "") << "row " << row;
}

INSTANTIATE_TEST_SUITE_P(Runs, LocaleCharacterSet, ::testing::ValuesIn(kLocaleCases), case_name);

// ---------------------------------------------------------------------------------------
// The terminal is used at its own size: a larger one shows the same screen in its top-left
// corner and leaves the rest blank.

TEST(LargeTerminal, FiftyRowsOf132ColumnsShowTheScreenTopLeft) {
  const ThreeFiles files;

  const TerminalRun run = run_in_terminal(files.command({}), {.rows = 50, .columns = 132});

  EXPECT_EQ(describe(run.exit), "exit code 0");
  EXPECT_TRUE(screen_matches(run.screen, expected_screen(rotated(3), 50, 132)));
  EXPECT_EQ(to_string(run.screen.cursor), to_string({8, 1}));
  EXPECT_EQ(files_in(files.dir()), files.rotated());
}

// ---------------------------------------------------------------------------------------
// Terminals smaller than the layout.

const std::string kLeftPiece = repeat("═", 6) + "╡";
const std::string kRightPiece = "╞" + repeat("═", 6);
const std::string kTopEdge = "╒" + repeat("═", 36) + "╕";
const std::string kBottomEdge = "╘" + repeat("═", 36) + "╛";

// On 55 columns every position of draw_status_screen is on the screen:
//   banner (1, 22) and title (1, 31) fit; cursor to row 2
//   top edge (3, 18) ends in the last column, so the cursor wraps to row 4 by itself and the
//   line end takes it to row 5, leaving row 4 alone
//   left pieces (4, 12) and (6, 12) fit; cursor to row 7
//   right pieces (4, 55) and (6, 55): 7 cells do not fit from column 55, so each starts
//   on the next row instead: row 5 columns 1-7, then row 7 columns 1-7
//   sides (5, 18), (5, 55) and bottom edge (7, 18) fit, labels as usual; cursor to row 7
// The rotation then runs. show_outcome draws the count, "Successful" and the left block
// (cursor to row 6), and its locate to (5, 56) raises 5: the error line goes one row below
// the cursor, row 7, over the right piece and the start of the bottom edge. The terminal is
// handed back on the row below it.
TEST(SmallTerminal, FiftyFiveColumnsRotateAndEndWithErrorFiveAtTheRightBlock) {
  const ThreeFiles files;

  const TerminalRun run = run_in_terminal(files.command({}), {.rows = 25, .columns = 55});

  EXPECT_EQ(describe(run.exit), "exit code 0");
  ExpectedScreen expected(25, 55);
  expected.paint({
      {1, 22, "─ ─ ──=≡" + std::string(14, ' ') + "≡=── ─ ─", 3},
      {1, 31, "MERIVOL v1.1", 11},
      {3, 18, kTopEdge, 7},
      {4, 12, kLeftPiece, 8},
      {6, 12, kLeftPiece, 8},
      {5, 1, kRightPiece, 7},
      {7, 1, kRightPiece, 7},
      {5, 18, "│", 8},
      {5, 55, "│", 7},
      {7, 18, kBottomEdge, 8},
      {4, 19, "Files to Rotate:", 9},
      {5, 24, "Completion:", 9},
      {6, 21, "Error Message:", 9},
      {4, 36, "3", 10},
      {5, 36, "Successful", 14},
      {5, 12, indicator_block(), 14},
      {7, 1, "Error 5 at pgm-ctr: 3306", 7},
  });
  EXPECT_TRUE(screen_matches(run.screen, expected));
  EXPECT_EQ(to_string(run.screen.cursor), to_string({8, 1}));
  EXPECT_TRUE(run.screen.cursor_visible);
  EXPECT_EQ(files_in(files.dir()), files.rotated()) << "the files are rotated all the same";
}

// Every paint moved up `rows` rows, as a scroll moves what is on the screen; what goes off
// the top is dropped.
std::vector<Paint> moved_up(std::vector<Paint> paints, int rows) {
  std::vector<Paint> moved;
  for (Paint& paint : paints) {
    paint.row -= rows;
    if (paint.row >= 1) moved.push_back(std::move(paint));
  }
  return moved;
}

// draw_status_screen on 7 rows: the bottom edge goes on the bottom row, and the line end after
// it scrolls the screen up one row, so the banner leaves the top and the frame stands on rows
// 2 to 6. The labels then go to their usual rows 4 to 6, over the moved frame.
std::vector<Paint> seven_row_frame() {
  std::vector<Paint> frame = moved_up(
      {
          {1, 22, "─ ─ ──=≡" + std::string(14, ' ') + "≡=── ─ ─", 3},
          {3, 18, kTopEdge, 7},
          {4, 12, kLeftPiece, 8},
          {6, 12, kLeftPiece, 8},
          {4, 55, kRightPiece, 7},
          {6, 55, kRightPiece, 7},
          {5, 18, "│", 8},
          {5, 55, "│", 7},
          {7, 18, kBottomEdge, 8},
      },
      1);
  frame.push_back({4, 19, "Files to Rotate:", 9});
  frame.push_back({5, 24, "Completion:", 9});
  frame.push_back({6, 21, "Error Message:", 9});
  return frame;
}

struct SevenRowCase {
  std::string name;
  std::vector<std::string> listed;   // the names in the configuration file
  std::vector<std::string> present;  // the files made before the run
  std::vector<Paint> screen;
  ScreenPosition cursor;
};

std::vector<Paint> joined(std::vector<Paint> first, const std::vector<Paint>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

std::vector<SevenRowCase> seven_row_cases() {
  return {
      // show_outcome places its values on rows 4 to 6 of the moved frame, so the blocks cover
      // the double lines of the side pieces on row 5; the cursor ends on the bottom row.
      {"Rotated",
       {"A.DAT", "B.DAT", "C.DAT"},
       {"A.DAT", "B.DAT", "C.DAT"},
       joined(seven_row_frame(), rotated(3)),
       {7, 1}},
      // The error line starts with a line end on the bottom row: the screen scrolls once more
      // and the line stands on the bottom row, below a blank one. The row below the line is
      // past the bottom, so the hand-over scrolls the terminal once more, as a line ending
      // would.
      {"ErrorLine",
       {"ONE.DAT", "TWO.DAT"},
       {"ONE.DAT"},
       moved_up(joined(moved_up(seven_row_frame(), 1), {{7, 1, "Error 53 at pgm-ctr: 1646", 7}}),
                1),
       {7, 1}},
  };
}

class SevenRowTerminal : public ::testing::TestWithParam<SevenRowCase> {};

TEST_P(SevenRowTerminal, ScrollsAsTheScreenIsDrawnOnItsBottomRow) {
  const SevenRowCase& c = GetParam();
  TempDir dir;
  make_files(dir, c.present);
  dir.write("MERIVOL.CFG", config_file(c.listed));

  const TerminalRun run = run_in_terminal(merivol_command(dir), {.rows = 7, .columns = 80});

  EXPECT_EQ(describe(run.exit), "exit code 0");
  ExpectedScreen expected(7, 80);
  expected.paint(c.screen);
  EXPECT_TRUE(screen_matches(run.screen, expected));
  EXPECT_EQ(to_string(run.screen.cursor), to_string(c.cursor));
  EXPECT_TRUE(run.screen.cursor_visible);
}

INSTANTIATE_TEST_SUITE_P(Runs, SevenRowTerminal, ::testing::ValuesIn(seven_row_cases()), case_name);

}  // namespace
}  // namespace merivol::testing

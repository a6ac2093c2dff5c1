// The program run on a real pseudo-terminal, its screen read back through a terminal
// emulator: every glyph, column and colour the user sees, and the files it leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/case_names.h"
#include "support/expected_screen.h"
#include "support/file_set.h"
#include "support/merivol_command.h"
#include "support/outcome_runs.h"
#include "support/pty_terminal.h"
#include "support/run_program.h"
#include "support/status_picture.h"
#include "support/temp_dir.h"

namespace merivol::testing {
namespace {

using Files = FileSet;

// ---------------------------------------------------------------------------------------
// A run that reaches its outcome.

class ScreenOutcome : public ::testing::TestWithParam<OutcomeCase> {};

TEST_P(ScreenOutcome, ShowsScreenLeavesFiles) {
  const OutcomeCase& c = GetParam();
  TempDir dir;
  write_files(dir, c.before);

  const TerminalRun run = run_in_terminal(merivol_command(dir, c.arguments));

  EXPECT_EQ(describe(run.exit), "exit code 0");
  EXPECT_TRUE(screen_matches(run.screen, expected_screen(c.outcome)));
  // Handed back below the frame, where the shell's prompt comes out.
  EXPECT_EQ(to_string(run.screen.cursor), to_string({8, 1}));
  EXPECT_TRUE(run.cursor_was_hidden) << "the cursor stays hidden while the run draws";
  EXPECT_FALSE(run.drew_before_cursor_hidden);
  EXPECT_TRUE(run.screen.cursor_visible) << "the cursor is given back at the end";
  EXPECT_EQ(files_in(dir), c.after);
}

INSTANTIATE_TEST_SUITE_P(Runs, ScreenOutcome, ::testing::ValuesIn(outcome_cases()), case_name);

TEST(ScreenPicture, RotationOfThreeReadsAsTheStatusScreen) {
  const std::vector<std::string>& picture = rotated_three_picture();
  TempDir dir;
  write_files(dir, with(kThreeFiles, {{"MERIVOL.CFG", kThreeFileConfig}}));

  const TerminalRun run = run_in_terminal(merivol_command(dir, {}));

  for (int row = 1; row <= 7; ++row) {
    EXPECT_EQ(run.screen.row_text(row), picture[static_cast<std::size_t>(row - 1)])
        << "row " << row;
  }
  for (int row = 8; row <= 25; ++row) EXPECT_EQ(run.screen.row_text(row), "") << "row " << row;
}

TEST(ScreenPicture, StandardOutputRedirectedToAFileChangesNothingOnScreen) {
  TempDir dir;
  write_files(dir, with(kThreeFiles, {{"MERIVOL.CFG", kThreeFileConfig}}));
  TempDir elsewhere;
  ChildCommand command = merivol_command(dir, {});
  command.stdout_file = elsewhere / "stdout.txt";

  const TerminalRun run = run_in_terminal(command);

  EXPECT_EQ(describe(run.exit), "exit code 0");
  EXPECT_TRUE(screen_matches(run.screen, expected_screen(rotated(3))));
  EXPECT_EQ(to_string(run.screen.cursor), to_string({8, 1}));
  EXPECT_TRUE(run.screen.cursor_visible);
  ASSERT_TRUE(elsewhere.exists("stdout.txt"));
  EXPECT_EQ(elsewhere.read("stdout.txt"), "");
  EXPECT_EQ(files_in(dir), with(kThreeFilesRotated, {{"MERIVOL.CFG", kThreeFileConfig}}));
}

// ---------------------------------------------------------------------------------------
// A run that a failing operation ends: the frame without values, the error line below it.

class ScreenErrorLine : public ::testing::TestWithParam<ErrorLineCase> {};

TEST_P(ScreenErrorLine, StandsOnRowEightInLightGrey) {
  const ErrorLineCase& c = GetParam();
  TempDir dir;
  write_files(dir, c.before);

  const TerminalRun run = run_in_terminal(merivol_command(dir, c.arguments));

  EXPECT_EQ(describe(run.exit), "exit code 0");
  ExpectedScreen expected = expected_screen({});
  expected.paint({8, 1, c.error_line, 7});
  EXPECT_TRUE(screen_matches(run.screen, expected));
  // Not right after the last digit, where the shell's prompt would be glued to the line.
  EXPECT_EQ(to_string(run.screen.cursor), to_string({9, 1}));
  EXPECT_TRUE(run.screen.cursor_visible);
  EXPECT_EQ(files_in(dir), c.after);
}

INSTANTIATE_TEST_SUITE_P(Runs, ScreenErrorLine, ::testing::ValuesIn(error_line_cases()), case_name);

// On 40 columns each text that would run past the edge starts a row lower (the fit check of
// print_line) until the locate to column 55 fails:
//   banner (1, 22): 30 cells do not fit, so row 2 columns 1-30; cursor to row 3
//   title (1, 31): 12 cells do not fit, so row 2 columns 1-12; cursor to row 3
//   top edge (3, 18): 38 cells do not fit, so row 4 columns 1-38; cursor to row 5
//   left pieces (4, 12) and (6, 12) fit; cursor to row 7, column 1
//   locate (4, 55) raises 5; the error line goes one row below the cursor: row 8.
// The cursor is hidden before the one frame of the run draws anything, and handed back below
// the error line.
TEST(NarrowTerminal, FortyColumnsEndWithErrorFiveAtTheFirstFarColumn) {
  TempDir dir;
  const Files files = with(kThreeFiles, {{"MERIVOL.CFG", kThreeFileConfig}});
  write_files(dir, files);

  const TerminalRun run = run_in_terminal(merivol_command(dir, {}), {.rows = 25, .columns = 40});

  EXPECT_EQ(describe(run.exit), "exit code 0");
  const std::string left_piece = repeat("═", 6) + "╡";
  ExpectedScreen expected(25, 40);
  expected.paint({
      {2, 1, "─ ─ ──=≡" + std::string(14, ' ') + "≡=── ─ ─", 3},
      {2, 1, "MERIVOL v1.1", 11},
      {4, 1, "╒" + repeat("═", 36) + "╕", 7},
      {4, 12, left_piece, 8},
      {6, 12, left_piece, 8},
      {8, 1, "Error 5 at pgm-ctr: 441", 7},
  });
  EXPECT_TRUE(screen_matches(run.screen, expected));
  EXPECT_EQ(to_string(run.screen.cursor), to_string({9, 1}));
  EXPECT_TRUE(run.cursor_was_hidden);
  EXPECT_TRUE(run.screen.cursor_visible);
  EXPECT_EQ(files_in(dir), files) << "nothing is renamed";
}

// Terminals too small for the layout end with error 5 before the first frame has gone out,
// so the one frame of the run is the one written at the end: the cursor is hidden all the
// same before it draws anything, and shown again once all is drawn.
struct TooSmallCase {
  std::string name;
  TerminalSize size;
};

class TooSmallTerminal : public ::testing::TestWithParam<TooSmallCase> {};

TEST_P(TooSmallTerminal, DrawsUnderAHiddenCursor) {
  TempDir dir;
  const Files files = with(kThreeFiles, {{"MERIVOL.CFG", kThreeFileConfig}});
  write_files(dir, files);

  const TerminalRun run = run_in_terminal(merivol_command(dir, {}), GetParam().size);

  EXPECT_EQ(describe(run.exit), "exit code 0");
  EXPECT_TRUE(screen_holds(run.screen, "Error 5 at pgm-ctr:"));
  EXPECT_TRUE(run.cursor_was_hidden);
  EXPECT_FALSE(run.drew_before_cursor_hidden);
  EXPECT_TRUE(run.screen.cursor_visible);
  EXPECT_EQ(files_in(dir), files) << "nothing is renamed";
}

INSTANTIATE_TEST_SUITE_P(
    Runs, TooSmallTerminal,
    ::testing::Values(TooSmallCase{"FortyColumns", {.rows = 25, .columns = 40}},
                      TooSmallCase{"FiftyFourColumns", {.rows = 25, .columns = 54}},
                      TooSmallCase{"SixRows", {.rows = 6, .columns = 80}}),
    case_name);

// ---------------------------------------------------------------------------------------
// No controlling terminal: the screen comes out once, as plain text on standard error.

struct PlainTextCase {
  std::string name;
  Files before;
  std::vector<Paint> outcome;
  std::string error_line;  // empty when the run reaches its outcome
  Files after;
};

std::vector<PlainTextCase> plain_text_cases() {
  const std::string two_files = config_file({"ONE.DAT", "TWO.DAT"});
  return {
      {"Rotated", with(kThreeFiles, {{"MERIVOL.CFG", kThreeFileConfig}}), rotated(3), "",
       with(kThreeFilesRotated, {{"MERIVOL.CFG", kThreeFileConfig}})},
      {"ErrorLine",
       {{"MERIVOL.CFG", two_files}, {"ONE.DAT", "one"}},
       {},
       "Error 53 at pgm-ctr: 1646",
       {{"MERIVOL.CFG", two_files}, {"FILONE.TMP", "one"}}},
  };
}

// The text split into lines; a line ending after the last line adds no line.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

class NoControllingTerminal : public ::testing::TestWithParam<PlainTextCase> {};

TEST_P(NoControllingTerminal, WritesPlainTextToStandardError) {
  const PlainTextCase& c = GetParam();
  TempDir dir;
  write_files(dir, c.before);

  const ProgramRun run = run_without_terminal(merivol_command(dir, {}));

  EXPECT_EQ(describe(run.exit), "exit code 0");
  EXPECT_EQ(run.standard_output, "");
  EXPECT_EQ(run.standard_error.find('\033'), std::string::npos) << "no escape sequences";
  ExpectedScreen expected = expected_screen(c.outcome);
  int cursor_row = 7;
  if (!c.error_line.empty()) expected.paint({++cursor_row, 1, c.error_line, 7});
  std::vector<std::string> rows;
  for (int row = 1; row <= cursor_row; ++row) rows.push_back(expected.row_text(row));
  EXPECT_EQ(lines_of(run.standard_error), rows);
  EXPECT_EQ(files_in(dir), c.after);
}

INSTANTIATE_TEST_SUITE_P(Runs, NoControllingTerminal, ::testing::ValuesIn(plain_text_cases()),
                         case_name);

}  // namespace
}  // namespace merivol::testing

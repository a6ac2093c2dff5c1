// The Windows build's merivol.exe run by wine on a real pseudo-terminal, which wine makes its
// console, and read back through the terminal emulator: every outcome and error line cell for
// cell and colour for colour as the Linux build draws them, the cursor, the files it leaves,
// and what differs on Windows (drives, attributes, case, backslashes, the command tail).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "process/usage.h"
#include "support/case_names.h"
#include "support/expected_screen.h"
#include "support/file_set.h"
#include "support/merivol_command.h"
#include "support/outcome_runs.h"
#include "support/pty_terminal.h"
#include "support/run_program.h"
#include "support/status_picture.h"
#include "support/temp_dir.h"
#include "wine/wine_prefix.h"

namespace merivol::testing {
namespace {

using Files = FileSet;

TerminalRun run_on_wine_console(const ChildCommand& command, TerminalSize size = {}) {
  TerminalScript script;
  script.until_program_exit = true;
  return run_in_terminal(command, size, script);
}

// Every cell of two screens alike: glyph, foreground, background and blink.
::testing::AssertionResult same_cells(const ScreenSnapshot& windows, const ScreenSnapshot& linux) {
  if (windows.rows() != linux.rows() || windows.columns() != linux.columns()) {
    return ::testing::AssertionFailure() << "the screens differ in size";
  }
  std::ostringstream differences;
  int count = 0;
  for (int row = 1; row <= windows.rows(); ++row) {
    for (int column = 1; column <= windows.columns(); ++column) {
      const ScreenCell& a = windows.cell(row, column);
      const ScreenCell& b = linux.cell(row, column);
      if (a.text == b.text && a.foreground == b.foreground && a.background == b.background &&
          a.blink == b.blink) {
        continue;
      }
      if (++count <= 5) {
        differences << "\n  row " << row << ", column " << column << ": Windows '" << a.text << "' "
                    << a.foreground << " on " << a.background << ", Linux '" << b.text << "' "
                    << b.foreground << " on " << b.background;
      }
    }
  }
  if (count == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << count << " cells differ:" << differences.str();
}

// ---------------------------------------------------------------------------------------
// A run that reaches its outcome.

class WindowsOutcome : public ::testing::TestWithParam<OutcomeCase> {};

TEST_P(WindowsOutcome, DrawsTheLinuxBuildsScreenAndLeavesTheFiles) {
  const OutcomeCase& c = GetParam();
  TempDir dir;
  write_files(dir, c.before);

  const TerminalRun run = run_on_wine_console(windows_merivol_command(dir, c.arguments));

  EXPECT_EQ(describe(run.exit), "exit code 0");
  const ScreenSnapshot screen = with_default_colours_as_pc(run.screen);
  EXPECT_TRUE(screen_matches(screen, expected_screen(c.outcome)));
  EXPECT_EQ(to_string(run.screen.cursor), to_string({7, 1}));
  EXPECT_TRUE(run.cursor_was_hidden) << "the cursor stays hidden while the run draws";
  EXPECT_TRUE(run.screen.cursor_visible) << "the cursor is given back at the end";
  EXPECT_EQ(files_in(dir), c.after);

  TempDir linux_dir;
  write_files(linux_dir, c.before);
  const TerminalRun linux_run = run_in_terminal(merivol_command(linux_dir, c.arguments));
  EXPECT_TRUE(same_cells(screen, with_default_colours_as_pc(linux_run.screen)));
  // The Linux build hands the terminal back at the start of the row below, where bash puts its
  // prompt; the Windows build leaves the cursor where the screen leaves it, since cmd writes
  // its own line ending before its prompt.
  EXPECT_EQ(to_string(linux_run.screen.cursor), to_string({run.screen.cursor.row + 1, 1}));
}

INSTANTIATE_TEST_SUITE_P(Runs, WindowsOutcome, ::testing::ValuesIn(outcome_cases()), case_name);

// ---------------------------------------------------------------------------------------
// A run that a failing operation ends: the frame without values, the error line below it.

struct ErrorCase {
  std::string name;
  std::vector<std::string> arguments;
  Files before;
  std::string attrib;  // given to wine's attrib before the run, when not empty
  std::string error_line;
  Files after;
};

// The cases every host shows the same, then those of Windows' own.
std::vector<ErrorCase> error_cases() {
  std::vector<ErrorCase> cases;
  for (const ErrorLineCase& c : error_line_cases()) {
    cases.push_back({c.name, c.arguments, c.before, "", c.error_line, c.after});
  }
  const std::string two_files = config_file({"ONE.DAT", "TWO.DAT"});
  const std::vector<ErrorCase> windows_cases = {
      // Listed first while it exists: step 1 onto its own name finds the name in use.
      {"TemporaryNameListedFirst",
       {},
       {{"MERIVOL.CFG", config_file({"FILONE.TMP", "TWO.DAT"})},
        {"FILONE.TMP", "one"},
        {"TWO.DAT", "two"}},
       "",
       "Error 58 at pgm-ctr: 1626",
       {{"MERIVOL.CFG", config_file({"FILONE.TMP", "TWO.DAT"})},
        {"FILONE.TMP", "one"},
        {"TWO.DAT", "two"}}},
      // The delete looks only at entries that are not hidden.
      {"HiddenEmptyDefaultFile",
       {},
       {{"MERIVOL.CFG", ""}},
       "+h MERIVOL.CFG",
       "Error 53 at pgm-ctr: 831",
       {{"MERIVOL.CFG", ""}}},
      {"ReadOnlyEmptyDefaultFile",
       {},
       {{"MERIVOL.CFG", ""}},
       "+r MERIVOL.CFG",
       "Error 75 at pgm-ctr: 831",
       {{"MERIVOL.CFG", ""}}},
      {"NulDeviceAsTheList", {"NUL"}, {}, "", "Error 54 at pgm-ctr: 865", {}},
      {"ConsoleAsTheList", {"CON"}, {}, "", "Error 54 at pgm-ctr: 865", {}},
      // U+0101 is not in code page 437: the tail holds a '?' there, a wildcard.
      {"NameOutsideTheCodePage",
       {"\xC4\x81.cfg"},
       {{"a.cfg", two_files}},
       "",
       "Error 64 at pgm-ctr: 865",
       {{"a.cfg", two_files}}},
      // Wine quotes an argument with a blank; the quotes are part of the name, which no file
      // can have.
      {"QuotesArePartOfTheName",
       {"my list.cfg"},
       {{"my list.cfg", two_files}, {"ONE.DAT", "one"}, {"TWO.DAT", "two"}},
       "",
       "Error 76 at pgm-ctr: 865",
       {{"my list.cfg", two_files}, {"ONE.DAT", "one"}, {"TWO.DAT", "two"}}},
  };
  cases.insert(cases.end(), windows_cases.begin(), windows_cases.end());
  return cases;
}

class WindowsErrorLine : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(WindowsErrorLine, StandsOnRowEightInLightGreyWithTheCursorAfterIt) {
  const ErrorCase& c = GetParam();
  TempDir dir;
  write_files(dir, c.before);
  if (!c.attrib.empty()) {
    ASSERT_EQ(run_wine_cmd(dir, "attrib " + c.attrib), 0);
  }

  const TerminalRun run = run_on_wine_console(windows_merivol_command(dir, c.arguments));

  EXPECT_EQ(describe(run.exit), "exit code 0");
  ExpectedScreen expected = expected_screen({});
  expected.paint({8, 1, c.error_line, 7});
  EXPECT_TRUE(screen_matches(with_default_colours_as_pc(run.screen), expected));
  const int after_the_line = static_cast<int>(c.error_line.size()) + 1;
  EXPECT_EQ(to_string(run.screen.cursor), to_string({8, after_the_line}));
  EXPECT_TRUE(run.screen.cursor_visible);
  EXPECT_EQ(files_in(dir), c.after);
  if (!c.attrib.empty()) run_wine_cmd(dir, "attrib -h -r MERIVOL.CFG");
}

INSTANTIATE_TEST_SUITE_P(Runs, WindowsErrorLine, ::testing::ValuesIn(error_cases()), case_name);

// Drive Q: lies on another file system: the temporary name on the current drive cannot take
// its file, and the first step fails with nothing renamed.
TEST(WindowsDrives, AFirstFileOnAnotherDriveStaysWhereItIs) {
  TempDir dir;
  const std::string first = dir.path().filename().string() + ".DAT";
  write_file(WinePrefix::other_drive() / first, "q");
  const std::string config = config_file({"Q:\\" + first, "B.DAT", "C.DAT"});
  write_files(dir, {{"MERIVOL.CFG", config}, {"B.DAT", "b"}, {"C.DAT", "c"}});

  const TerminalRun run = run_on_wine_console(windows_merivol_command(dir));
  const std::string first_after = read_file(WinePrefix::other_drive() / first);
  std::filesystem::remove(WinePrefix::other_drive() / first);

  ExpectedScreen expected = expected_screen({});
  expected.paint({8, 1, "Error 74 at pgm-ctr: 1726", 7});
  EXPECT_TRUE(screen_matches(with_default_colours_as_pc(run.screen), expected));
  EXPECT_EQ(first_after, "q");
  EXPECT_EQ(files_in(dir), (Files{{"MERIVOL.CFG", config}, {"B.DAT", "b"}, {"C.DAT", "c"}}));
}

// Names are matched without regard to case, a new name is made in the case given, and a path
// may use backslashes.
TEST(WindowsNames, OtherCaseAndBackslashPathsRotateAndNewNamesTakeTheCaseGiven) {
  TempDir dir;
  const std::string config = config_file({"a.dat", "SUB\\b.dat", "c.DAT"});
  write_files(dir, {{"Rotate.Cfg", config}, {"A.DAT", "a"}, {"sub/B.DAT", "b"}, {"C.DAT", "c"}});

  const TerminalRun run = run_on_wine_console(windows_merivol_command(dir, {"ROTATE.CFG"}));

  EXPECT_TRUE(screen_matches(with_default_colours_as_pc(run.screen), expected_screen(rotated(3))));
  EXPECT_EQ(files_under(dir.path()),
            (Files{{"Rotate.Cfg", config}, {"a.dat", "b"}, {"sub/b.dat", "c"}, {"c.DAT", "a"}}));
}

TEST(WindowsConsole, StandardOutputRedirectedToAFileChangesNothingOnScreen) {
  TempDir dir;
  write_files(dir, with(kThreeFiles, {{"MERIVOL.CFG", kThreeFileConfig}}));
  TempDir elsewhere;
  ChildCommand command = windows_merivol_command(dir);
  command.stdout_file = elsewhere / "stdout.txt";

  const TerminalRun run = run_on_wine_console(command);

  EXPECT_EQ(describe(run.exit), "exit code 0");
  EXPECT_TRUE(screen_matches(with_default_colours_as_pc(run.screen), expected_screen(rotated(3))));
  EXPECT_EQ(to_string(run.screen.cursor), to_string({7, 1}));
  EXPECT_TRUE(run.screen.cursor_visible);
  ASSERT_TRUE(elsewhere.exists("stdout.txt"));
  EXPECT_EQ(elsewhere.read("stdout.txt"), "");
  EXPECT_EQ(files_in(dir), with(kThreeFilesRotated, {{"MERIVOL.CFG", kThreeFileConfig}}));
}

// A console of 40 columns: texts that do not fit move a row down until the locate to column
// 55 fails (as on Linux, screen_e2e_test.cpp).
TEST(WindowsConsole, FortyColumnsEndWithErrorFiveAtTheFirstFarColumn) {
  TempDir dir;
  const Files files = with(kThreeFiles, {{"MERIVOL.CFG", kThreeFileConfig}});
  write_files(dir, files);

  const TerminalRun run = run_on_wine_console(windows_merivol_command(dir), {25, 40});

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
  EXPECT_TRUE(screen_matches(with_default_colours_as_pc(run.screen), expected));
  EXPECT_EQ(to_string(run.screen.cursor), to_string({8, 24}));
  EXPECT_EQ(files_in(dir), files) << "nothing is renamed";
}

// ---------------------------------------------------------------------------------------
// No console (a service, a pipe): the screen comes out once, as plain text on standard error.

std::vector<std::string> crlf_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start) + "<no CR LF>");
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

struct PlainTextCase {
  std::string name;
  Files before;
  std::vector<Paint> outcome;
  std::string error_line;  // empty when the run reaches its outcome
  Files after;
};

class WindowsWithoutConsole : public ::testing::TestWithParam<PlainTextCase> {};

TEST_P(WindowsWithoutConsole, WritesTheScreenAsTextLinesToStandardError) {
  const PlainTextCase& c = GetParam();
  TempDir dir;
  write_files(dir, c.before);

  const ProgramRun run = run_without_terminal(windows_merivol_command(dir));

  EXPECT_EQ(describe(run.exit), "exit code 0");
  EXPECT_EQ(run.standard_output, "");
  EXPECT_EQ(run.standard_error.find('\033'), std::string::npos) << "no escape sequences";
  ExpectedScreen expected = expected_screen(c.outcome);
  int cursor_row = 7;
  if (!c.error_line.empty()) expected.paint({++cursor_row, 1, c.error_line, 7});
  std::vector<std::string> rows;
  for (int row = 1; row <= cursor_row; ++row) rows.push_back(expected.row_text(row));
  EXPECT_EQ(crlf_lines(run.standard_error), rows);
  EXPECT_EQ(files_in(dir), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, WindowsWithoutConsole,
    ::testing::Values(
        PlainTextCase{"Rotated", with(kThreeFiles, {{"MERIVOL.CFG", kThreeFileConfig}}), rotated(3),
                      "", with(kThreeFilesRotated, {{"MERIVOL.CFG", kThreeFileConfig}})},
        PlainTextCase{
            "ErrorLine",
            {{"MERIVOL.CFG", config_file({"ONE.DAT", "TWO.DAT"})}, {"ONE.DAT", "one"}},
            {},
            "Error 53 at pgm-ctr: 1646",
            {{"MERIVOL.CFG", config_file({"ONE.DAT", "TWO.DAT"})}, {"FILONE.TMP", "one"}}}),
    case_name);

// ---------------------------------------------------------------------------------------
// Options and start refusals, on standard output.

std::string windows_text(std::string_view text) {
  std::string lines;
  for (const char c : text) {
    if (c == '\n') lines += '\r';
    lines += c;
  }
  return lines;
}

struct OptionCase {
  std::string name;
  std::string argument;
  std::string output;  // on standard output, as Windows text
};

class WindowsOption : public ::testing::TestWithParam<OptionCase> {};

TEST_P(WindowsOption, AnswersOnStandardOutputAndTouchesNothing) {
  TempDir dir;
  const ProgramRun run = run_without_terminal(windows_merivol_command(dir, {GetParam().argument}));
  EXPECT_EQ(describe(run.exit), "exit code 0");
  EXPECT_EQ(run.standard_output, windows_text(GetParam().output));
  EXPECT_EQ(run.standard_error, "");
  EXPECT_EQ(files_in(dir), Files{});
}

INSTANTIATE_TEST_SUITE_P(
    Options, WindowsOption,
    ::testing::Values(OptionCase{"Help", "--help", std::string(usage_text(Host::kWindows))},
                      OptionCase{"QuestionMark", "/?", std::string(usage_text(Host::kWindows))},
                      OptionCase{"Version", "--version", std::string(version_text())}),
    case_name);

// A Windows older than 7 is refused before anything is drawn or opened. Wine tells the
// program it is Windows XP when the prefix says so for the program's name.
TEST(WindowsStart, AnOlderWindowsIsRefusedOnStandardOutput) {
  TempDir dir;
  const Files files = with(kThreeFiles, {{"MERIVOL.CFG", kThreeFileConfig}});
  write_files(dir, files);
  TempDir program_dir;
  const std::string program = "xp-" + dir.path().filename().string() + ".exe";
  std::filesystem::copy_file(MERIVOL_WINDOWS_PROGRAM, program_dir / program);
  ASSERT_EQ(run_wine_cmd(dir, "reg add HKCU\\Software\\Wine\\AppDefaults\\" + program +
                                  " /v Version /d winxp /f >NUL"),
            0);
  ChildCommand command = windows_merivol_command(dir);
  command.arguments = {(program_dir / program).string()};
  TempDir elsewhere;
  command.stdout_file = elsewhere / "stdout.txt";

  const TerminalRun run = run_on_wine_console(command);

  EXPECT_EQ(describe(run.exit), "exit code 0");
  EXPECT_EQ(elsewhere.read("stdout.txt"), "No DOS 2.0+");
  for (int row = 1; row <= run.screen.rows(); ++row) {
    EXPECT_EQ(run.screen.row_text(row), "") << "row " << row;
  }
  EXPECT_EQ(files_in(dir), files);
}

}  // namespace
}  // namespace merivol::testing

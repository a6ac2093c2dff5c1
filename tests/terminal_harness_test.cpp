// The harness the screen tests rely on, checked against small shell programs whose output
// is known byte for byte.
#include <gtest/gtest.h>

#include "support/case_names.h"
#include "support/pty_terminal.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace merivol::testing {
namespace {

ChildCommand shell(const std::string& script) {
  ChildCommand command;
  command.program = "/bin/sh";
  command.arguments = {"-c", script};
  return command;
}

// The doubled backslash in the callers' literals leaves \033 for the shell's printf, which turns
// it into ESC. The text is printf's format inside single quotes, so it must hold no single quote,
// and a percent sign would start a conversion.
TerminalRun print_on_terminal(const std::string& escapes, TerminalSize size = {}) {
  return run_in_terminal(shell("printf '" + escapes + "'"), size);
}

// One escape sequence and the PC colours it must lead to. Indexed256 sets palette index 12, binary
// 1100: the bright bit stays and bit 2 moves to bit 0, which gives 9; background 4 becomes 1 in
// the same way. ReverseShowsSwapped sets red on green, PC 4 on 2, and reverse video makes that 2
// on 4.
struct ColourCase {
  const char* name;
  const char* escapes;  // printed before the letter X in row 1, column 1
  int foreground;
  int background;
  bool blink;
};

class TerminalColours : public ::testing::TestWithParam<ColourCase> {};

TEST_P(TerminalColours, CellReportsThePcColourNumbers) {
  const ColourCase& c = GetParam();
  const TerminalRun run = print_on_terminal(std::string(c.escapes) + "X");
  // Checked first and fatal, because the cell says nothing about colours when the shell itself
  // failed.
  ASSERT_EQ(describe(run.exit), "exit code 0");
  const ScreenCell& cell = run.screen.cell(1, 1);
  EXPECT_EQ(cell.text, "X");
  EXPECT_EQ(cell.foreground, c.foreground);
  EXPECT_EQ(cell.background, c.background);
  EXPECT_EQ(cell.blink, c.blink);
}

// ANSI numbers red 1, green 2, blue 4; PC numbers blue 1, green 2, red 4.
INSTANTIATE_TEST_SUITE_P(
    Sgr, TerminalColours,
    ::testing::Values(ColourCase{"Red", "\\033[31;40m", 4, 0, false},
                      ColourCase{"Blue", "\\033[34;40m", 1, 0, false},
                      ColourCase{"Cyan", "\\033[36;40m", 3, 0, false},
                      ColourCase{"Brown", "\\033[33;40m", 6, 0, false},
                      ColourCase{"LightGrey", "\\033[37;40m", 7, 0, false},
                      ColourCase{"DarkGrey", "\\033[90;40m", 8, 0, false},
                      ColourCase{"LightBlue", "\\033[94;40m", 9, 0, false},
                      ColourCase{"LightCyan", "\\033[96;40m", 11, 0, false},
                      ColourCase{"LightRed", "\\033[91;40m", 12, 0, false},
                      ColourCase{"Yellow", "\\033[93;40m", 14, 0, false},
                      ColourCase{"White", "\\033[97;40m", 15, 0, false},
                      ColourCase{"Indexed256", "\\033[38;5;12;48;5;4m", 9, 1, false},
                      ColourCase{"BackgroundRed", "\\033[37;41m", 7, 4, false},
                      ColourCase{"Blink", "\\033[5;33;44m", 6, 1, true},
                      ColourCase{"ReverseShowsSwapped", "\\033[31;42;7m", 2, 4, false},
                      ColourCase{"TerminalDefaults", "\\033[39;49m", kNoPcColour, kNoPcColour,
                                 false}),
    case_name);

// The octal bytes are the UTF-8 of the two box glyphs. Each has three bytes but takes one column,
// so the second glyph must land in column 19 and not in 21.
TEST(TerminalHarness, ReadsUtf8GlyphsAtTheirColumns) {
  const TerminalRun run = print_on_terminal("\\033[3;18H\\342\\225\\222\\342\\225\\220 a  ");
  EXPECT_EQ(run.screen.cell(3, 18).text, "╒");
  EXPECT_EQ(run.screen.cell(3, 19).text, "═");
  EXPECT_EQ(run.screen.cell(3, 20).text, " ");
  // Two spaces were printed after the "a", yet row_text ends at the "a": it leaves out trailing
  // blanks, and an untouched row is empty.
  EXPECT_EQ(run.screen.row_text(3), std::string(17, ' ') + "╒═ a");
  EXPECT_EQ(run.screen.row_text(4), "");
}

TEST(TerminalHarness, ReportsTheCursorAndItsVisibility) {
  const TerminalRun hidden = print_on_terminal("\\033[?25l\\033[8;26H");
  EXPECT_EQ(hidden.screen.cursor, (ScreenPosition{8, 26}));
  EXPECT_FALSE(hidden.screen.cursor_visible);

  // Hiding is remembered: cursor_was_hidden stays true after the cursor is shown again, while
  // cursor_visible follows the latest state. Printing "ab" from column 1 leaves the cursor in
  // column 3.
  const TerminalRun shown_again = print_on_terminal("\\033[?25lab\\033[?25h");
  EXPECT_EQ(shown_again.screen.cursor, (ScreenPosition{1, 3}));
  EXPECT_TRUE(shown_again.screen.cursor_visible);
  EXPECT_TRUE(shown_again.cursor_was_hidden);

  const TerminalRun never_hidden = print_on_terminal("ab");
  EXPECT_FALSE(never_hidden.cursor_was_hidden);
}

TEST(TerminalHarness, KeepsTheRawBytesAndTheLineDiscipline) {
  const TerminalRun run = print_on_terminal("a\\nb\\033[0m");
  EXPECT_EQ(run.raw_bytes, "a\r\nb\033[0m");  // the terminal turns LF into CR LF
  EXPECT_EQ(run.screen.row_text(1), "a");
  EXPECT_EQ(run.screen.row_text(2), "b");
}

// 1049h switches to the alternate screen, so the clearing and "during" touch only that one, and
// 1049l brings the first screen back. An emulator with one screen only would have lost "before".
TEST(TerminalHarness, LeavingTheAlternateScreenRestoresWhatWasThere) {
  const TerminalRun run = print_on_terminal("before\\033[?1049h\\033[2Jduring\\033[?1049l");
  EXPECT_EQ(run.screen.row_text(1), "before");
}

// The reply, ESC [ 3 ; 5 R, is six bytes with no line end. In canonical mode the terminal would
// hold it back waiting for one, hence -icanon; -echo keeps it off the screen, and min 6 makes a
// read wait for all of it. The harness has to pass the emulator's answer on to the child's input,
// or head would not end.
TEST(TerminalHarness, AnswersACursorPositionQuery) {
  TempDir dir;
  ChildCommand command =
      shell("stty -icanon -echo min 6 time 0; printf '\\033[3;5H\\033[6n'; head -c 6 > reply");
  command.working_directory = dir.path();
  const TerminalRun run = run_in_terminal(command);
  ASSERT_EQ(describe(run.exit), "exit code 0");
  EXPECT_EQ(dir.read("reply"), "\033[3;5R");
}

TEST(TerminalHarness, GivesTheChildItsSizeDirectoryEnvironmentAndExitCode) {
  TempDir dir;
  ChildCommand command =
      shell("stty size; pwd; echo \"$TERM $LANG ${NO_COLOR-unset} $EXTRA\"; exit 3");
  command.working_directory = dir.path();
  // nullopt takes the variable out of the environment: ${NO_COLOR-unset} prints "unset" only when
  // it is absent, not when it is empty.
  command.environment = {{"EXTRA", "given"}, {"NO_COLOR", std::nullopt}};
  // The 40 columns must hold each printed line, or it would wrap into the next row. Under /tmp the
  // directory's path has 30 characters, and the third line has 34.
  const TerminalRun run = run_in_terminal(command, {.rows = 10, .columns = 40});
  EXPECT_EQ(describe(run.exit), "exit code 3");
  EXPECT_EQ(run.screen.rows(), 10);
  EXPECT_EQ(run.screen.columns(), 40);
  EXPECT_EQ(run.screen.row_text(1), "10 40");
  EXPECT_EQ(run.screen.row_text(2), std::filesystem::canonical(dir.path()).string());
  EXPECT_EQ(run.screen.row_text(3), "xterm-256color C.UTF-8 unset given");
}

// /dev/tty opens the controlling terminal whatever standard output is, so this also shows that the
// child has the emulated terminal as its own.
TEST(TerminalHarness, RedirectedStandardOutputLeavesTheTerminalToDevTty) {
  TempDir dir;
  ChildCommand command = shell("echo to-file; echo to-terminal > /dev/tty");
  command.stdout_file = dir / "out.txt";
  const TerminalRun run = run_in_terminal(command);
  EXPECT_EQ(run.screen.row_text(1), "to-terminal");
  EXPECT_EQ(dir.read("out.txt"), "to-file\n");
}

// Opening /dev/tty fails without a controlling terminal; if it worked, "tty" would join standard
// error and break the last check. The inner 2>/dev/null hides the shell's own complaint about the
// failed opening. cat reads standard input to its end, so the test finishes only if that input
// ends, and "out" alone shows that it was empty.
TEST(RunWithoutTerminal, CapturesBothStreamsAndHasNoControllingTerminal) {
  const ProgramRun run = run_without_terminal(
      shell("echo out; echo err >&2; if (: < /dev/tty) 2>/dev/null; then echo tty >&2; fi; "
            "cat; exit 4"));
  EXPECT_EQ(describe(run.exit), "exit code 4");
  EXPECT_EQ(run.standard_output, "out\n");
  EXPECT_EQ(run.standard_error, "err\n");
}

}  // namespace
}  // namespace merivol::testing

// Job control at a real interactive shell on a real pseudo-terminal: a run started in the
// background, a run stopped with Ctrl+Z and brought back with `fg`, and runs moved between
// the background and the foreground part-way. A run that holds the terminal gives it back
// before it stops; a run in the background leaves the terminal to the foreground job and
// writes its screen as plain text when it ends, and no job control signal stops it.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "fault/fault_injection.h"
#include "support/case_names.h"
#include "support/expected_screen.h"
#include "support/interactive_shell.h"
#include "support/shell_tracer.h"
#include "support/status_picture.h"

namespace merivol::testing {
namespace {

// The second rename of a run held up for a moment, as on a slow file system, by strace
// attached to the shell from outside the job.
const std::vector<std::string> kSecondRenameHeld = {"-e", "trace=renameat2", "-e",
                                                    "inject=renameat2:delay_enter=1500000:when=2"};

// What a run that draws on the terminal sends first.
constexpr std::string_view kHideCursor = "\x1b[?25l";

// The rows of the plain-text screen that say how the rotation of three files ended.
const std::string kCountRow = "           ══════╡Files to Rotate: 3                  ╞══════";
const std::string kCompletionRow = "           ██████│     Completion: Successful         │██████";

const std::string& program() {
  static const std::string quoted = shell_quoted(MERIVOL_BINARY);
  return quoted;
}

bool stopped_at_prompt(const InteractiveShell& shell, const ScreenSnapshot& screen) {
  return screen_holds(screen, "Stopped") && shell.at_prompt(screen);
}

// Whether the chain has begun: the first rename has moved the first file away.
bool chain_begun(const RotationSet& files) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    if (files.now().contains(std::string(kTemporaryFile))) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// Starts the program at the shell and, once it is in the chain (past its first rename, its
// second one held by the tracer), stops it with Ctrl+Z and waits for the shell's prompt.
::testing::AssertionResult stopped_in_the_chain(InteractiveShell& shell, const RotationSet& files) {
  shell.type(program() + "\r");
  if (!chain_begun(files))
    return ::testing::AssertionFailure() << "the run did not get to its renames";
  shell.type("\x1a");
  if (!shell.wait_until([&](const ScreenSnapshot& s) { return stopped_at_prompt(shell, s); })) {
    return ::testing::AssertionFailure() << "not stopped";
  }
  return ::testing::AssertionSuccess();
}

// The exit status of the last job, as the shell reports it.
std::string last_status(InteractiveShell& shell) {
  if (!shell.run("echo \"status=$?=\"")) return "no answer";
  const ScreenSnapshot screen = shell.screen();
  for (int row = screen.rows(); row >= 1; --row) {
    const std::string text = screen.row_text(row);
    const std::size_t at = text.find("status=");
    if (at != std::string::npos && text.find('=', at + 7) != std::string::npos) {
      return text.substr(at + 7, text.find('=', at + 7) - at - 7);
    }
  }
  return "not shown";
}

// ---------------------------------------------------------------------------------------
// Ctrl+Z during the chain, then `fg`.

struct ShellCase {
  std::string shell;
};

void PrintTo(const ShellCase& c, std::ostream* out) { *out << c.shell; }

class StopKey : public StraceTestWithParam<ShellCase> {};

TEST_P(StopKey, GivesTheTerminalBackAndAfterFgFinishes) {
  const RotationSet files(3);
  InteractiveShell shell({.shell = GetParam().shell, .working_directory = files.dir().path()});
  const ShellTracer tracer(shell.pid(), kSecondRenameHeld);
  ASSERT_TRUE(tracer.attached());

  ASSERT_TRUE(stopped_in_the_chain(shell, files));

  // At the shell's prompt: the cursor shown, the prompt in the terminal's own colours,
  // the frame left as it was drawn, the chain stopped between two renames.
  const ScreenSnapshot stopped = shell.screen();
  EXPECT_TRUE(stopped.cursor_visible);
  for (int column = 1; column < stopped.cursor.column; ++column) {
    EXPECT_EQ(stopped.cell(stopped.cursor.row, column).foreground, kNoPcColour)
        << "prompt column " << column;
    EXPECT_EQ(stopped.cell(stopped.cursor.row, column).background, kNoPcColour)
        << "prompt column " << column;
  }
  const ExpectedScreen frame = expected_screen({});
  for (int row = 1; row <= 7; ++row) {
    EXPECT_EQ(stopped.row_text(row), frame.row_text(row)) << "row " << row;
  }
  // Part-way: the key came after the first rename, before or during the held second one.
  const FileSet while_stopped = files.now();
  EXPECT_TRUE(while_stopped == files.after_steps(1) || while_stopped == files.after_steps(2))
      << ::testing::PrintToString(while_stopped);
  // Typed keys are echoed again.
  ASSERT_TRUE(shell.run(": typed-keys-show"));
  EXPECT_TRUE(screen_holds(shell.screen(), ": typed-keys-show"));

  // Back in the foreground the run draws its screen anew over what the shell wrote,
  // finishes the chain and fills in the outcome.
  ASSERT_TRUE(shell.run("fg"));
  const ScreenSnapshot after = shell.screen();
  const ExpectedScreen rotated_screen = expected_screen(rotated(3));
  for (int row = 1; row <= 7; ++row) {
    EXPECT_EQ(after.row_text(row), rotated_screen.row_text(row)) << "row " << row;
  }
  EXPECT_EQ(after.cursor.row, 8);
  for (int row = 9; row <= after.rows(); ++row) {
    EXPECT_EQ(after.row_text(row), "") << "row " << row;
  }
  EXPECT_TRUE(after.cursor_visible);
  EXPECT_EQ(files.now(), files.rotated());
  EXPECT_EQ(last_status(shell), "0");
}

INSTANTIATE_TEST_SUITE_P(JobControl, StopKey,
                         ::testing::Values(ShellCase{"bash"}, ShellCase{"dash"}),
                         [](const auto& param_info) { return param_info.param.shell; });

// ---------------------------------------------------------------------------------------
// A run started in the background.

struct BackgroundCase {
  std::string name;
  bool tostop;  // `stty tostop`: output of a background job stops it, unless it says no
};

class BackgroundRun : public ::testing::TestWithParam<BackgroundCase> {};

TEST_P(BackgroundRun, NeverStopsAndWritesPlainText) {
  const RotationSet files(3);
  InteractiveShell shell({.working_directory = files.dir().path()});
  ASSERT_TRUE(shell.run(GetParam().tostop ? "stty tostop" : "stty -tostop"));
  const std::size_t start = shell.received().size();

  ASSERT_TRUE(shell.run(program() + " & wait $!"));

  const ScreenSnapshot screen = shell.screen();
  EXPECT_FALSE(screen_holds(screen, "Stopped"));
  EXPECT_EQ(shell.received().find(kHideCursor, start), std::string::npos)
      << "drawn on the foreground job's terminal";
  EXPECT_TRUE(screen_holds(screen, kCountRow));
  EXPECT_TRUE(screen_holds(screen, kCompletionRow));
  EXPECT_EQ(files.now(), files.rotated());
  EXPECT_EQ(last_status(shell), "0");
}

INSTANTIATE_TEST_SUITE_P(JobControl, BackgroundRun,
                         ::testing::Values(BackgroundCase{"OutputAllowed", false},
                                           BackgroundCase{"UnderTostop", true}),
                         case_name);

// ---------------------------------------------------------------------------------------
// Moved part-way. A run that gave the terminal back and goes on in the background does not
// take it again; a run started in the background stays a plain-text run in the foreground.

using PartWay = StraceTest;

TEST_F(PartWay, StoppedRunContinuedInTheBackgroundFinishesAsPlainText) {
  const RotationSet files(3);
  InteractiveShell shell({.working_directory = files.dir().path()});
  ASSERT_TRUE(shell.run("stty tostop"));
  const ShellTracer tracer(shell.pid(), kSecondRenameHeld);
  ASSERT_TRUE(tracer.attached());

  ASSERT_TRUE(stopped_in_the_chain(shell, files));
  const std::size_t continued = shell.received().size();
  // $! is the job that bg continued.
  ASSERT_TRUE(shell.run("bg; wait $!"));

  const ScreenSnapshot screen = shell.screen();
  EXPECT_EQ(shell.received().find(kHideCursor, continued), std::string::npos)
      << "the terminal was taken again in the background";
  EXPECT_FALSE(screen_holds(screen, "Stopped (tty output)"));
  EXPECT_TRUE(screen_holds(screen, kCountRow));
  EXPECT_TRUE(screen_holds(screen, kCompletionRow));
  EXPECT_EQ(files.now(), files.rotated());
  EXPECT_EQ(last_status(shell), "0");
}

TEST_F(PartWay, BackgroundRunBroughtToTheForegroundStaysPlainText) {
  const RotationSet files(3);
  InteractiveShell shell({.working_directory = files.dir().path()});
  const ShellTracer tracer(shell.pid(), kSecondRenameHeld);
  ASSERT_TRUE(tracer.attached());
  const std::size_t start = shell.received().size();

  ASSERT_TRUE(shell.run(program() + " &"));
  // Past its start, in the background, before it is brought to the foreground.
  ASSERT_TRUE(chain_begun(files)) << "the run did not get to its renames";
  ASSERT_TRUE(shell.run("fg"));

  const ScreenSnapshot screen = shell.screen();
  EXPECT_EQ(shell.received().find(kHideCursor, start), std::string::npos)
      << "drawn on the terminal";
  EXPECT_TRUE(screen_holds(screen, kCountRow));
  EXPECT_TRUE(screen_holds(screen, kCompletionRow));
  EXPECT_EQ(files.now(), files.rotated());
  EXPECT_EQ(last_status(shell), "0");
}

}  // namespace
}  // namespace merivol::testing

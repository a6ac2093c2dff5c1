// Signals while the program runs on a real terminal. A termination signal lets the rename
// chain finish, the terminal is given back (cursor shown, colours reset), and only then does
// it end the process, so that its parent sees it; so does every other signal that someone
// else sends to end a process. The break key ends the run normally.

#include <gtest/gtest.h>
#include <signal.h>

#include <iostream>

#include "fault/fault_injection.h"
#include "support/pty_terminal.h"

namespace merivol::testing {
namespace {

TerminalRun run_on_terminal(const ChildCommand& command) { return run_in_terminal(command); }

// The last SGR sequence the program sent: "\x1b[0m" when it reset the colours at the end.
std::string last_colour_change(const std::string& bytes) {
  for (std::size_t end = bytes.rfind('m'); end != std::string::npos && end > 0;
       end = bytes.rfind('m', end - 1)) {
    const std::size_t start = bytes.rfind("\x1b[", end);
    if (start == std::string::npos) break;
    const std::string_view inside(bytes.data() + start + 2, end - start - 2);
    if (inside.find_first_not_of("0123456789;") == std::string_view::npos) {
      return bytes.substr(start, end - start + 1);
    }
  }
  return {};
}

struct TerminationSignal {
  const char* name;
  int signal_number;
};

const TerminationSignal kTerminationSignals[] = {
    {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGQUIT", SIGQUIT}};

struct SignalAtStep {
  TerminationSignal signal;
  int step;
};

void PrintTo(const SignalAtStep& c, std::ostream* out) {
  *out << c.signal.name << " at step " << c.step;
}

using TerminationOnTerminal = StraceTestWithParam<SignalAtStep>;

TEST_P(TerminationOnTerminal, RestoresTerminalThenEnds) {
  const SignalAtStep c = GetParam();
  const RotationSet files(3);

  const TerminalRun run = run_on_terminal(under_strace(
      files.dir(), inject("renameat2", std::string("signal=") + c.signal.name, c.step)));

  EXPECT_FALSE(run.exit.timed_out);
  EXPECT_FALSE(run.exit.exited) << describe(run.exit);
  EXPECT_EQ(run.exit.signal, c.signal.signal_number) << describe(run.exit);
  EXPECT_EQ(files.now(), files.rotated());
  EXPECT_TRUE(run.cursor_was_hidden);
  EXPECT_TRUE(run.screen.cursor_visible);
  EXPECT_EQ(last_colour_change(run.raw_bytes), "\x1b[0m");
  EXPECT_TRUE(screen_holds(run.screen, "Files to Rotate:"));
  EXPECT_FALSE(screen_holds(run.screen, "Successful"));
}

std::vector<SignalAtStep> every_signal_at_every_step() {
  std::vector<SignalAtStep> cases;
  for (const TerminationSignal& signal : kTerminationSignals) {
    for (int step = 1; step <= 4; ++step) cases.push_back({signal, step});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(ChainOfThree, TerminationOnTerminal,
                         ::testing::ValuesIn(every_signal_at_every_step()),
                         [](const auto& param_info) {
                           return std::string(param_info.param.signal.name) + "_Step" +
                                  std::to_string(param_info.param.step);
                         });

using BreakKeyOnTerminal = StraceTestWithParam<int>;

// The break key during the chain: every rename is made, then the run stops at its next line
// of output, so the three value fields stay blank, and the process ends normally.
TEST_P(BreakKeyOnTerminal, FinishesChainLeavesFieldsBlank) {
  const RotationSet files(3);

  const TerminalRun run =
      run_on_terminal(under_strace(files.dir(), inject("renameat2", "signal=SIGINT", GetParam())));

  EXPECT_TRUE(run.exit.exited && run.exit.code == 0) << describe(run.exit);
  EXPECT_EQ(files.now(), files.rotated());
  EXPECT_TRUE(screen_holds(run.screen, "Error Message:"));
  for (const int row : {4, 5, 6}) {
    EXPECT_EQ(run.screen.cell(row, 36).text, " ")
        << "row " << row << ": " << run.screen.row_text(row);
  }
  EXPECT_FALSE(screen_holds(run.screen, "Successful"));
  EXPECT_TRUE(run.screen.cursor_visible);
}

INSTANTIATE_TEST_SUITE_P(ChainOfThree, BreakKeyOnTerminal, ::testing::Values(1, 2, 3, 4),
                         [](const auto& param_info) {
                           return "Step" + std::to_string(param_info.param);
                         });

using TerminalSignalSweep = StraceTest;

// A run of three files on a terminal for every system call of such a run, each with `signal`
// injected on entry to that call, and how each run ended and left its files.
struct Sweep {
  std::vector<Moment> moments;
  std::vector<std::unique_ptr<RotationSet>> sets;
  std::vector<TerminalRun> runs;
};

Sweep sweep_on_terminal(const std::string& signal) {
  Sweep sweep;
  sweep.moments = every_moment(census_of_calls(run_on_terminal));
  std::vector<ChildCommand> commands;
  for (const Moment& moment : sweep.moments) {
    sweep.sets.push_back(std::make_unique<RotationSet>(3));
    commands.push_back(under_strace(sweep.sets.back()->dir(),
                                    inject(moment.syscall, "signal=" + signal, moment.when)));
  }
  sweep.runs = run_together(commands, busy_machine(), run_on_terminal);
  return sweep;
}

// On entry to every system call of a run on a terminal: never a hidden cursor left behind,
// never half-rotated names, and always the end by the signal.
TEST_F(TerminalSignalSweep, TerminationAtAnyCallLeavesAVisibleCursorAndWholeNames) {
  const Sweep sweep = sweep_on_terminal("SIGTERM");
  ASSERT_FALSE(sweep.moments.empty());
  const std::vector<Moment>& moments = sweep.moments;
  const std::vector<std::unique_ptr<RotationSet>>& sets = sweep.sets;
  const std::vector<TerminalRun>& runs = sweep.runs;

  std::size_t rotated = 0;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(moments[i].syscall + " #" + std::to_string(moments[i].when));
    EXPECT_FALSE(runs[i].exit.timed_out);
    EXPECT_EQ(runs[i].exit.signal, SIGTERM) << describe(runs[i].exit);
    EXPECT_TRUE(runs[i].screen.cursor_visible);
    const FileSet now = sets[i]->now();
    EXPECT_TRUE(now == sets[i]->untouched() || now == sets[i]->rotated())
        << ::testing::PrintToString(now);
    if (now == sets[i]->rotated()) ++rotated;
  }
  std::cout << "SIGTERM on a terminal, on entry to each of " << runs.size() << " calls: " << rotated
            << " x rotated, " << runs.size() - rotated << " x untouched\n";
}

// The break key on entry to every system call of a run on a terminal. From the first change
// to the terminal on, a SIGINT is a break request: a normal end with the terminal given back.
// Before that, SIGINT's own action ends the process with the terminal never touched.
TEST_F(TerminalSignalSweep, BreakKeyAtAnyCallLeavesTheTerminalAndNamesWhole) {
  const Sweep sweep = sweep_on_terminal("SIGINT");
  ASSERT_FALSE(sweep.moments.empty());
  const std::vector<Moment>& moments = sweep.moments;
  const std::vector<std::unique_ptr<RotationSet>>& sets = sweep.sets;
  const std::vector<TerminalRun>& runs = sweep.runs;

  std::size_t rotated = 0;
  int ended_by_the_signal = 0;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(moments[i].syscall + " #" + std::to_string(moments[i].when));
    const TerminalRun& run = runs[i];
    EXPECT_FALSE(run.exit.timed_out);
    EXPECT_TRUE(run.echo_at_end) << "echo left off";
    EXPECT_TRUE(run.screen.cursor_visible);
    const FileSet now = sets[i]->now();
    EXPECT_TRUE(now == sets[i]->untouched() || now == sets[i]->rotated())
        << ::testing::PrintToString(now);
    if (now == sets[i]->rotated()) ++rotated;
    if (!run.exit.exited && run.exit.signal == SIGINT) {
      ++ended_by_the_signal;
      EXPECT_EQ(run.raw_bytes, "") << "ended by SIGINT after it had drawn";
      EXPECT_EQ(now, sets[i]->untouched());
    } else {
      EXPECT_EQ(describe(run.exit), "exit code 0");
    }
  }
  std::cout << "SIGINT on a terminal, on entry to each of " << runs.size() << " calls: " << rotated
            << " x rotated, " << runs.size() - rotated << " x untouched, " << ended_by_the_signal
            << " x ended by SIGINT before the terminal was touched\n";
}

// Every other signal whose default action ends a process and that someone else sends,
// strace's number for each: the C library's SIGRTMIN is not the kernel's, which strace names.
struct BlockedSignal {
  const char* name;
  int number;
};

void PrintTo(const BlockedSignal& c, std::ostream* out) { *out << c.name; }

std::vector<BlockedSignal> blocked_signals() {
  return {{"SIGUSR1", SIGUSR1},     {"SIGUSR2", SIGUSR2},     {"SIGALRM", SIGALRM},
          {"SIGVTALRM", SIGVTALRM}, {"SIGPROF", SIGPROF},     {"SIGIO", SIGIO},
          {"SIGPWR", SIGPWR},       {"SIGSTKFLT", SIGSTKFLT}, {"SIGXCPU", SIGXCPU},
          {"SIGXFSZ", SIGXFSZ},     {"SIGRTMIN", SIGRTMIN},   {"SIGRTMAX", SIGRTMAX}};
}

using BlockedSignalSweep = StraceTestWithParam<BlockedSignal>;

// On entry to every system call of a run on a terminal: the names untouched or rotated, never
// between, the terminal given back (cursor shown, echo on, colours reset), and the end by the
// signal's own default action, after the terminal was handed over or before it was touched.
TEST_P(BlockedSignalSweep, WholeNamesAndVisibleCursor) {
  const BlockedSignal signal = GetParam();
  const Sweep sweep = sweep_on_terminal(std::to_string(signal.number));
  ASSERT_FALSE(sweep.moments.empty());

  std::size_t rotated = 0;
  int before_the_terminal = 0;
  for (std::size_t i = 0; i < sweep.runs.size(); ++i) {
    SCOPED_TRACE(sweep.moments[i].syscall + " #" + std::to_string(sweep.moments[i].when));
    const TerminalRun& run = sweep.runs[i];
    EXPECT_FALSE(run.exit.timed_out);
    EXPECT_FALSE(run.exit.exited) << describe(run.exit);
    EXPECT_EQ(run.exit.signal, signal.number) << describe(run.exit);
    EXPECT_TRUE(run.screen.cursor_visible);
    EXPECT_TRUE(run.echo_at_end) << "echo left off";
    const FileSet now = sweep.sets[i]->now();
    EXPECT_TRUE(now == sweep.sets[i]->untouched() || now == sweep.sets[i]->rotated())
        << ::testing::PrintToString(now);
    if (now == sweep.sets[i]->rotated()) ++rotated;
    if (run.raw_bytes.empty()) {
      ++before_the_terminal;
    } else {
      EXPECT_EQ(last_colour_change(run.raw_bytes), "\x1b[0m");
    }
  }
  std::cout << signal.name << " on a terminal, on entry to each of " << sweep.runs.size()
            << " calls: " << rotated << " x rotated, " << sweep.runs.size() - rotated
            << " x untouched, " << before_the_terminal
            << " x ended before the terminal was touched\n";
}

INSTANTIATE_TEST_SUITE_P(Unhandled, BlockedSignalSweep, ::testing::ValuesIn(blocked_signals()),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace merivol::testing

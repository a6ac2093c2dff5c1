// Faults injected into each rename of the chain of the real program: an error, a kill, the
// break key and the termination signals, at every step of every list length.

#include <gtest/gtest.h>
#include <signal.h>

#include "fault/fault_injection.h"

namespace merivol::testing {
namespace {

using ChainStepFault = StraceTestWithParam<ChainStep>;

TEST_P(ChainStepFault, ErrorNamesTheStepAndStopsTheChain) {
  const ChainStep at = GetParam();
  const RotationSet files(at.n);

  const ProgramRun run =
      run_without_terminal(under_strace(files.dir(), inject("renameat2", "error=EACCES", at.step)));

  EXPECT_TRUE(exited_normally(run)) << describe(run.exit) << "\n" << run.standard_error;
  EXPECT_EQ(last_line(run.standard_error), rename_error_line(58, at)) << run.standard_error;
  EXPECT_FALSE(holds(run.standard_error, "Successful"));
  EXPECT_EQ(files.now(), files.after_steps(at.step - 1));
}

TEST_P(ChainStepFault, KillKeepsTheNamesOfTheStepBefore) {
  const ChainStep at = GetParam();
  const RotationSet files(at.n);

  const ProgramRun run = run_without_terminal(
      under_strace(files.dir(), inject("renameat2", "signal=SIGKILL", at.step)));

  EXPECT_TRUE(killed_by(run, SIGKILL)) << describe(run.exit) << "\n" << run.standard_error;
  EXPECT_EQ(files.now(), files.after_steps(at.step - 1));
}

TEST_P(ChainStepFault, BreakKeyLetsTheChainFinish) {
  const ChainStep at = GetParam();
  const RotationSet files(at.n);

  const ProgramRun run = run_without_terminal(
      under_strace(files.dir(), inject("renameat2", "signal=SIGINT", at.step)));

  EXPECT_TRUE(exited_normally(run)) << describe(run.exit) << "\n" << run.standard_error;
  EXPECT_FALSE(holds(run.standard_error, "Successful")) << run.standard_error;
  EXPECT_FALSE(holds(run.standard_error, "at pgm-ctr:")) << run.standard_error;
  // The whole frame was drawn before the break stopped the run, and all of it is reported.
  EXPECT_TRUE(holds(run.standard_error, "Error Message:")) << run.standard_error;
  EXPECT_EQ(files.now(), files.rotated());
}

TEST_P(ChainStepFault, TerminationSignalEndsAfterTheChain) {
  const ChainStep at = GetParam();
  struct Case {
    int signal_number;
    const char* name;
  };
  const Case cases[] = {{SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}, {SIGQUIT, "SIGQUIT"}};
  std::vector<std::unique_ptr<RotationSet>> sets;
  std::vector<ChildCommand> commands;
  for (const Case& c : cases) {
    sets.push_back(std::make_unique<RotationSet>(at.n));
    commands.push_back(under_strace(sets.back()->dir(),
                                    inject("renameat2", std::string("signal=") + c.name, at.step)));
  }

  const std::vector<ProgramRun> runs = run_together(commands);

  for (std::size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_TRUE(killed_by(runs[i], cases[i].signal_number)) << describe(runs[i].exit) << "\n"
                                                            << runs[i].standard_error;
    EXPECT_FALSE(holds(runs[i].standard_error, "at pgm-ctr:")) << runs[i].standard_error;
    EXPECT_EQ(sets[i]->now(), sets[i]->rotated());
  }
}

using IgnoredHangup = StraceTest;

// Started by nohup, the program keeps ignoring SIGHUP: the run goes on to its outcome.
TEST_F(IgnoredHangup, StaysIgnored) {
  const RotationSet files(3);
  ChildCommand command = under_strace(files.dir(), inject("renameat2", "signal=SIGHUP", 2));
  command.arguments.insert(command.arguments.begin(), command.program.string());
  command.program = "/usr/bin/nohup";

  const ProgramRun run = run_without_terminal(command);

  EXPECT_TRUE(exited_normally(run)) << describe(run.exit) << "\n" << run.standard_error;
  EXPECT_TRUE(holds(run.standard_error, "Successful")) << run.standard_error;
  EXPECT_EQ(files.now(), files.rotated());
}

INSTANTIATE_TEST_SUITE_P(ChainSteps, ChainStepFault, ::testing::ValuesIn(every_chain_step()),
                         chain_step_name);

// What the file system reports becomes the code of the error line; the names stay as the
// step before left them whatever the reason. ENOENT while the new name's directory exists
// means that the existing name has gone since it was looked up: file not found.
struct ReportedFailure {
  const char* error_number;
  int code;
};

void PrintTo(const ReportedFailure& c, std::ostream* out) {
  *out << c.error_number << " gives code " << c.code;
}

using RenameFailureCode = StraceTestWithParam<ReportedFailure>;

TEST_P(RenameFailureCode, BecomesTheCodeOfTheErrorLine) {
  const ChainStep at{3, 2};
  const RotationSet files(at.n);

  const ProgramRun run = run_without_terminal(under_strace(
      files.dir(), inject("renameat2", std::string("error=") + GetParam().error_number, at.step)));

  EXPECT_TRUE(exited_normally(run)) << describe(run.exit);
  EXPECT_EQ(last_line(run.standard_error), rename_error_line(GetParam().code, at));
  EXPECT_EQ(files.now(), files.after_steps(at.step - 1));
}

INSTANTIATE_TEST_SUITE_P(
    Reports, RenameFailureCode,
    ::testing::Values(ReportedFailure{"EEXIST", 58}, ReportedFailure{"EPERM", 58},
                      ReportedFailure{"ENOSPC", 58}, ReportedFailure{"EXDEV", 74},
                      ReportedFailure{"ENOENT", 53}, ReportedFailure{"EROFS", 70},
                      ReportedFailure{"EBUSY", 70}, ReportedFailure{"EIO", 72},
                      ReportedFailure{"ENOMEM", 7}),
    [](const auto& param_info) { return std::string(param_info.param.error_number); });

}  // namespace
}  // namespace merivol::testing

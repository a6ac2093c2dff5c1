// A signal at every moment of a run: strace delivers it on entry to each system call the
// program makes, one run per call. Whenever it comes, the files are never half-rotated
// (the break key, the termination signals and the other signals whose default action ends
// the process), or are exactly as some step of the chain left them (a kill).

#include <gtest/gtest.h>
#include <signal.h>

#include <iostream>
#include <map>

#include "fault/fault_injection.h"
#include "support/case_names.h"

namespace merivol::testing {
namespace {

constexpr int kListLength = 3;

struct SweptSignal {
  const char* name;
  int signal_number;
  // Whether the names are as they may be after a run that got this signal.
  bool (*allowed)(const RotationSet& files);
  // Whether the run ended as it may end after this signal.
  bool (*ended_as_expected)(const ProgramRun& run, int signal_number);
};

// "untouched", "rotated", "as after step 2", or "none of the chain's states".
std::string names_state(const RotationSet& files) {
  const FileSet now = files.now();
  if (now == files.untouched()) return "untouched";
  if (now == files.rotated()) return "rotated";
  for (int steps = 1; steps <= files.size(); ++steps) {
    if (now == files.after_steps(steps)) return "as after step " + std::to_string(steps);
  }
  return "none of the chain's states";
}

bool untouched_or_rotated(const RotationSet& files) {
  const FileSet now = files.now();
  return now == files.untouched() || now == files.rotated();
}

bool as_some_step_left_them(const RotationSet& files) {
  return files.as_some_step_left_them(files.now());
}

// Before the break key is watched and after it is given back, SIGINT has its default action.
bool normal_end_or_default_action(const ProgramRun& run, int signal_number) {
  return exited_normally(run) || killed_by(run, signal_number);
}

bool ended_by_the_signal(const ProgramRun& run, int signal_number) {
  return killed_by(run, signal_number);
}

const SweptSignal kSweptSignals[] = {
    {"SIGINT", SIGINT, untouched_or_rotated, normal_end_or_default_action},
    {"SIGTERM", SIGTERM, untouched_or_rotated, ended_by_the_signal},
    {"SIGUSR1", SIGUSR1, untouched_or_rotated, ended_by_the_signal},
    {"SIGKILL", SIGKILL, as_some_step_left_them, ended_by_the_signal},
};

using SignalAtEveryCall = StraceTestWithParam<SweptSignal>;

TEST_P(SignalAtEveryCall, NeverLeavesTheNamesBetweenStates) {
  const SweptSignal swept = GetParam();
  const std::vector<Moment> moments = every_moment(census_of_calls(run_without_terminal));
  ASSERT_FALSE(moments.empty());

  std::vector<std::unique_ptr<RotationSet>> sets;
  std::vector<ChildCommand> commands;
  for (const Moment& moment : moments) {
    sets.push_back(std::make_unique<RotationSet>(kListLength));
    commands.push_back(
        under_strace(sets.back()->dir(),
                     inject(moment.syscall, std::string("signal=") + swept.name, moment.when)));
  }
  const std::vector<ProgramRun> runs = run_together(commands, busy_machine());

  std::map<std::string, int> outcomes;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(moments[i].syscall + " #" + std::to_string(moments[i].when));
    EXPECT_TRUE(swept.ended_as_expected(runs[i], swept.signal_number))
        << describe(runs[i].exit) << "\n"
        << runs[i].standard_error;
    EXPECT_TRUE(swept.allowed(*sets[i])) << ::testing::PrintToString(sets[i]->now());
    ++outcomes[describe(runs[i].exit) + ", " + names_state(*sets[i])];
  }
  std::cout << swept.name << " on entry to each of " << runs.size() << " calls:";
  for (const auto& [outcome, count] : outcomes) std::cout << "\n  " << count << " x " << outcome;
  std::cout << "\n";
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalAtEveryCall, ::testing::ValuesIn(kSweptSignals), case_name);

}  // namespace
}  // namespace merivol::testing

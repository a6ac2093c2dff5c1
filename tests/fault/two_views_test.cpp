// One set seen through two views, as two machines see a share: two smbnetfs mounts of one
// Samba share, two sshfs mounts (with their caches, as sshfs mounts by default) of one served
// directory, and bindfs beside its source. Each view's kernel keeps its own lock, and shows
// what it last saw for a while after a change through the other. merivol on both at once, a
// run beside a recovery, and a run killed inside a step through one view, recovered through
// the other, then at once through the first: whatever the timing, every content is still there
// exactly once, as the served directory shows it.
//
// MERIVOL_TWO_VIEW_ROUNDS sets the rounds of the first two (50 by default; docs/file-systems.md
// has the counts of 200 and 100) and MERIVOL_TWO_VIEW_MATRIX how often the matrix is gone
// through (once by default).

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <set>

#include "fault/fault_injection.h"
#include "support/case_names.h"
#include "support/merivol_command.h"
#include "support/mounted_file_system.h"
#include "support/recover_command.h"

namespace merivol::testing {
namespace {

constexpr int kListLength = 3;

int from_environment(const char* name, int fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && std::atoi(value) > 0 ? std::atoi(value) : fallback;
}

struct Views {
  const char* name;
  FileSystemKind kind;
  // The call that a kill inside step K hits the Kth time: the rename over step K's claim, or
  // on bindfs the removal of step K's old name.
  const char* inside_a_step;
};

const Views kViews[] = {
    {"Smb", FileSystemKind::kSmb, "renameat"},
    {"Sshfs", FileSystemKind::kSshfs, "renameat"},
    {"Bindfs", FileSystemKind::kBindfs, "unlinkat"},
};

class TwoViews : public StraceTestWithParam<Views> {
 protected:
  void SetUp() override {
    mount_ = std::make_unique<MountedFileSystem>(GetParam().kind);
    if (!mount_->unavailable().empty()) GTEST_SKIP() << mount_->unavailable();
    other_ = mount_->other_view();
  }

  std::filesystem::path in_other_view(const RotationSet& set) const {
    return other_ / set.dir().path().lexically_relative(mount_->root());
  }
  // What the server holds of the set, past both views.
  FileSet served(const RotationSet& set) const {
    return files_under(mount_->served_directory() /
                       set.dir().path().lexically_relative(mount_->root()));
  }

  // `command`, run in the set's directory as the other view shows it.
  ChildCommand through_other_view(ChildCommand command, const RotationSet& set) const {
    command.working_directory = in_other_view(set);
    return command;
  }
  ChildCommand recovery(const RotationSet& set, std::vector<std::string> arguments) const {
    return recover_command(set.dir(), std::move(arguments));
  }

  std::unique_ptr<MountedFileSystem> mount_;
  std::filesystem::path other_;
};

std::string ending_or_status(const ProgramRun& run) {
  return run.exit.exited ? last_line(run.standard_error) : describe(run.exit);
}

// A recovery's status and the start of what it said first, for the counts.
std::string summary(const ProgramRun& run) {
  const std::string& said = run.standard_error.empty() ? run.standard_output : run.standard_error;
  return "status " + std::to_string(run.exit.code) + ": " +
         said.substr(0, std::min(said.find('\n'), std::size_t{72}));
}

TEST_P(TwoViews, RunsThroughBothLoseNothing) {
  const int rounds = from_environment("MERIVOL_TWO_VIEW_ROUNDS", 50);
  const RotationSet set(RotationSet::slot_names(kListLength), mount_->root());
  const std::multiset<std::string> every_content = contents_of(set.untouched());
  const std::set<std::string> refusals = {error_line(53, call_site::rename_step(kListLength, 1)),
                                          error_line(58, call_site::rename_step(kListLength, 1)),
                                          error_line(70, call_site::rename_step(kListLength, 1))};
  std::map<std::string, int> endings;
  for (int round = 1; round <= rounds; ++round) {
    const auto runs = run_together(
        {merivol_command(set.dir()), through_other_view(merivol_command(set.dir()), set)});
    for (const ProgramRun& run : runs) {
      const std::string ending =
          holds(run.standard_error, "Successful") ? "Successful" : ending_or_status(run);
      ++endings[ending];
      ASSERT_TRUE(ending == "Successful" || refusals.contains(ending))
          << "round " << round << ": " << ending;
    }
    ASSERT_EQ(contents_of(served(set)), every_content) << "round " << round;
  }
  std::cout << "two runs at once through two views of " << GetParam().name << ", " << rounds
            << " rounds:";
  for (const auto& [ending, count] : endings) std::cout << "\n  " << count << " x " << ending;
  std::cout << "\n";
}

TEST_P(TwoViews, RunBesideRecoveryLosesNothing) {
  const int rounds = from_environment("MERIVOL_TWO_VIEW_ROUNDS", 50);
  const RotationSet set(RotationSet::slot_names(kListLength), mount_->root());
  const std::multiset<std::string> every_content = contents_of(set.untouched());
  std::map<std::string, int> endings;
  for (int round = 1; round <= rounds; ++round) {
    const auto runs = run_together(
        {merivol_command(set.dir()), through_other_view(recovery(set, {"--undo"}), set)});
    ++endings[holds(runs[0].standard_error, "Successful")
                  ? "merivol: Successful"
                  : "merivol: " + ending_or_status(runs[0])];
    ++endings["--undo: " + summary(runs[1])];
    ASSERT_EQ(contents_of(served(set)), every_content)
        << "round " << round << "\nmerivol: " << runs[0].standard_error << "\n--undo:\n"
        << runs[1].standard_output << runs[1].standard_error;
    // A run that stopped part-way is put right through its own view before the next round.
    // Looked for on the server itself: a look through the mount can fail for a moment (EIO on
    // smbnetfs under load) while the names still settle.
    if (served(set).contains(std::string(kTemporaryFile))) {
      run_without_terminal(recovery(set, {"--finish"}));
    }
  }
  std::cout << "a run beside --undo through two views of " << GetParam().name << ", " << rounds
            << " rounds:";
  for (const auto& [ending, count] : endings) std::cout << "\n  " << count << " x " << ending;
  std::cout << "\n";
}

// Killed inside step K through the first view, recovered through the other, and then at once
// through the first, which still shows what it saw at the kill: each mode pair at each step.
TEST_P(TwoViews, RecoveriesOnStaleViewsLoseNothing) {
  const int passes = from_environment("MERIVOL_TWO_VIEW_MATRIX", 1);
  const std::vector<std::pair<std::string, std::string>> modes = {{"--finish", "--finish"},
                                                                  {"--undo", "--undo"},
                                                                  {"--finish", "--undo"},
                                                                  {"--undo", "--finish"}};
  std::map<std::string, int> endings;
  int rounds = 0;
  for (int pass = 1; pass <= passes; ++pass) {
    for (const auto& [other_mode, first_mode] : modes) {
      for (int step = 1; step <= kListLength + 1; ++step) {
        ++rounds;
        const RotationSet set(RotationSet::slot_names(kListLength), mount_->root());
        const std::multiset<std::string> every_content = contents_of(set.untouched());
        const ProgramRun killed = run_without_terminal(
            under_strace(set.dir(), inject(GetParam().inside_a_step, "signal=SIGKILL", step)));
        ASSERT_TRUE(killed_by(killed, SIGKILL)) << describe(killed.exit);
        // No other machine works on these names: the share lock the kill left may go.
        const ProgramRun other = run_without_terminal(
            through_other_view(recovery(set, {"--clear-share-lock", other_mode}), set));
        const ProgramRun first = run_without_terminal(recovery(set, {first_mode}));
        ++endings[other_mode + " through the other view, " + summary(other)];
        ++endings[first_mode + " at once through the first, " + summary(first)];
        ASSERT_EQ(contents_of(served(set)), every_content)
            << "killed in step " << step << ", then " << other_mode << " through the other view:\n"
            << other.standard_output << other.standard_error << "then " << first_mode
            << " through the first:\n"
            << first.standard_output << first.standard_error;
        ASSERT_EQ(other.exit.code, 0) << other.standard_output << other.standard_error;
      }
    }
  }
  std::cout << "the stale-view matrix on " << GetParam().name << ", " << rounds << " rounds:";
  for (const auto& [ending, count] : endings) std::cout << "\n  " << count << " x " << ending;
  std::cout << "\n";
}

INSTANTIATE_TEST_SUITE_P(Shares, TwoViews, ::testing::ValuesIn(kViews), case_name);

}  // namespace
}  // namespace merivol::testing

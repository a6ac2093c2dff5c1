// A run killed at every call that begins a part of a rename step, on every mount where a step
// takes more than one call, and then finished and undone by merivol-recover: whatever moment
// the kill came at, --finish leaves the files rotated and --undo as they were, byte for byte.
// (Rotated already: both leave them rotated; never begun: both leave them as they were.)

#include <gtest/gtest.h>
#include <signal.h>

#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "fault/fault_injection.h"
#include "support/mounted_file_system.h"
#include "support/recover_command.h"

namespace merivol::testing {
namespace {

// The calls each way of a step begins a part with: the no-replace rename tried first, the
// link and the removal of a name, the claim (mknod, or an open) and the rename over it; and
// the flush.
const std::set<std::string> kStepCalls = {"renameat2", "linkat",   "unlinkat", "openat",
                                          "mknodat",   "renameat", "fsync"};

struct MountedKill {
  FileSystemKind kind;
  int n;
};

void PrintTo(const MountedKill& c, std::ostream* out) {
  *out << c.n << " files on " << name_of(c.kind);
}

class KilledOnAMount : public StraceTestWithParam<MountedKill> {
 protected:
  void SetUp() override {
    mount_ = std::make_unique<MountedFileSystem>(GetParam().kind);
    if (!mount_->unavailable().empty()) GTEST_SKIP() << mount_->unavailable();
  }
  void TearDown() override { mount_.reset(); }

  std::unique_ptr<RotationSet> fresh_set() const {
    auto set = std::make_unique<RotationSet>(RotationSet::slot_names(GetParam().n), mount_->root());
    mount_->settle();
    return set;
  }

  // How often a whole run makes each of the step calls on this mount.
  std::map<std::string, int> census() const {
    const auto set = fresh_set();
    const TempDir record;
    run_without_terminal(under_strace(set->dir(), {}, {}, record / "calls"));
    std::map<std::string, int> counts = calls_in_trace(record / "calls");
    std::erase_if(counts, [](const auto& entry) { return !kStepCalls.contains(entry.first); });
    return counts;
  }

 private:
  std::unique_ptr<MountedFileSystem> mount_;
};

TEST_P(KilledOnAMount, FinishRotatesAndUndoRestores) {
  const std::map<std::string, int> calls = census();
  // Each step ends with the no-replace rename, the removal of its old name or the rename over
  // its claim.
  const auto made = [&](const char* call) { return calls.count(call) ? calls.at(call) : 0; };
  ASSERT_GE(made("renameat2") + made("unlinkat") + made("renameat"), GetParam().n + 1)
      << "the whole run made too few renames: " << ::testing::PrintToString(calls);
  // Kills that cut a step between two of its calls: at least one in every step.
  int inside_a_step = 0;
  for (const auto& [call, count] : calls) {
    for (int when = 1; when <= count; ++when) {
      SCOPED_TRACE(call + " #" + std::to_string(when));
      // Killed twice the same way: a copy would not keep one file under two names.
      const auto finished = fresh_set();
      const auto undone = fresh_set();
      for (const RotationSet* set : {finished.get(), undone.get()}) {
        const ProgramRun run =
            run_without_terminal(under_strace(set->dir(), inject(call, "signal=SIGKILL", when)));
        ASSERT_TRUE(killed_by(run, SIGKILL))
            << describe(run.exit) << "\n"
            << run.standard_error << "census: " << ::testing::PrintToString(calls);
      }
      const FileSet interrupted = finished->now();
      ASSERT_EQ(undone->now(), interrupted);
      if (!finished->as_some_step_left_them(interrupted)) ++inside_a_step;
      const bool begun = interrupted != finished->untouched();
      const bool complete = interrupted == finished->rotated();

      // A kill on a share leaves its share lock; no other machine works on these names.
      const ProgramRun finish = run_without_terminal(
          recover_command(finished->dir(), {"--clear-share-lock", "--finish"}));
      EXPECT_EQ(finished->now(), begun ? finished->rotated() : finished->untouched())
          << ::testing::PrintToString(interrupted) << "\n"
          << finish.standard_output << finish.standard_error;

      const ProgramRun undo =
          run_without_terminal(recover_command(undone->dir(), {"--clear-share-lock", "--undo"}));
      EXPECT_EQ(undone->now(), complete ? undone->rotated() : undone->untouched())
          << ::testing::PrintToString(interrupted) << "\n"
          << undo.standard_output << undo.standard_error;
      if (HasFailure()) return;
    }
  }
  EXPECT_GE(inside_a_step, GetParam().n + 1);
}

std::vector<MountedKill> mounted_kills() {
  std::vector<MountedKill> cases;
  for (const FileSystemKind kind :
       {FileSystemKind::kBindfs, FileSystemKind::kFat32, FileSystemKind::kExfat,
        FileSystemKind::kNtfs, FileSystemKind::kSshfs, FileSystemKind::kSmb,
        FileSystemKind::kRcloneLocal}) {
    for (const int n : {2, 3, 10}) cases.push_back({kind, n});
  }
  // rclone over sftp takes a second a run: the same calls as its local remote, once.
  cases.push_back({FileSystemKind::kRcloneSftp, 3});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Mounts, KilledOnAMount, ::testing::ValuesIn(mounted_kills()),
                         [](const auto& param_info) {
                           return std::string(name_of(param_info.param.kind)) + "_N" +
                                  std::to_string(param_info.param.n);
                         });

}  // namespace
}  // namespace merivol::testing

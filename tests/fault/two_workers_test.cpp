// Two workers started together on one set, round after round, where a step takes more than
// one call: merivol beside merivol-recover --undo, and, after a run killed inside a step,
// --finish beside --undo. One of the two holds the set and the other is refused or finds
// nothing to do: whatever the timing, every content is still there exactly once.

#include <gtest/gtest.h>
#include <signal.h>

#include <memory>
#include <set>

#include "fault/fault_injection.h"
#include "support/case_names.h"
#include "support/merivol_command.h"
#include "support/mounted_file_system.h"
#include "support/recover_command.h"

namespace merivol::testing {
namespace {

constexpr int kRounds = 100;
constexpr int kListLength = 3;

// Where the set lies and how its steps are made.
struct Ground {
  const char* name;
  // A file system of its own; none: the system's temporary directory.
  std::optional<FileSystemKind> kind;
  // strace options every worker runs with, to take a rename way away; none: run as it is.
  std::vector<std::string> ways;
  // The call that a kill inside step K hits the Kth time.
  const char* inside_a_step;
  // The one step that makes that call, where only one does; 0: every step.
  int only_step = 0;
};

// On a link-way mount the Kth unlink removes step K's old name; on sshfs the first takes back
// step 1's link, which the client cannot vouch for (the later steps go straight to a claim);
// on a claim-way mount the Kth rename() is the one over step K's claim.
const Ground kGrounds[] = {
    {"Bindfs", FileSystemKind::kBindfs, {}, "unlinkat"},
    {"Ntfs", FileSystemKind::kNtfs, {}, "unlinkat"},
    {"Fat32", FileSystemKind::kFat32, {}, "renameat"},
    {"Exfat", FileSystemKind::kExfat, {}, "renameat"},
    {"Smb", FileSystemKind::kSmb, {}, "renameat"},
    {"SshfsLinked", FileSystemKind::kSshfs, {}, "unlinkat", 1},
    {"SshfsClaimed", FileSystemKind::kSshfs, {}, "renameat"},
    {"RcloneLocal", FileSystemKind::kRcloneLocal, {}, "renameat"},
    {"ClaimWay",
     std::nullopt,
     {"-e", "inject=renameat2:error=EINVAL", "-e", "inject=linkat:error=EPERM"},
     "renameat"},
};

class TwoWorkers : public StraceTestWithParam<Ground> {
 protected:
  void SetUp() override {
    if (!GetParam().kind) return;
    file_system_ = std::make_unique<MountedFileSystem>(*GetParam().kind);
    if (!file_system_->unavailable().empty()) GTEST_SKIP() << file_system_->unavailable();
  }

  std::filesystem::path parent() const {
    return file_system_ ? file_system_->root() : std::filesystem::temp_directory_path();
  }

  ChildCommand worker(const std::filesystem::path& program, const TempDir& dir,
                      std::vector<std::string> arguments, std::vector<std::string> more = {}) {
    std::vector<std::string> options = GetParam().ways;
    options.insert(options.end(), more.begin(), more.end());
    if (options.empty()) {
      ChildCommand command = merivol_command(dir, std::move(arguments));
      command.program = program;
      return command;
    }
    return program_under_strace(program, dir, options, std::move(arguments));
  }

 private:
  std::unique_ptr<MountedFileSystem> file_system_;
};

TEST_P(TwoWorkers, RunBesideUndoLosesNothing) {
  const RotationSet set(RotationSet::slot_names(kListLength), parent());
  for (int round = 1; round <= kRounds; ++round) {
    const auto runs = run_together({worker(MERIVOL_BINARY, set.dir(), {}),
                                    worker(MERIVOL_RECOVER_BINARY, set.dir(), {"--undo"})});
    const FileSet now = set.now();
    ASSERT_EQ(contents_of(now), contents_of(set.untouched()))
        << "round " << round << ":\n"
        << ::testing::PrintToString(now) << "\nmerivol:\n"
        << last_line(runs[0].standard_error) << "\n--undo:\n"
        << runs[1].standard_output << runs[1].standard_error;
    const std::string run_ending = last_line(runs[0].standard_error);
    ASSERT_TRUE(holds(runs[0].standard_error, "Successful") ||
                run_ending == error_line(70, call_site::rename_step(kListLength, 1)))
        << "round " << round << ": " << runs[0].standard_error;
  }
}

// A run killed inside a step and then two recoveries, on the grounds where a run can leave a
// claim or a link: the claim way forced on a local file system leaves what merivol-recover
// never reads as a claim there (no run takes that way on it), so it is left out.
class TwoRecoveries : public TwoWorkers {};

TEST_P(TwoRecoveries, FinishBesideUndoLosesNothing) {
  const RotationSet set(RotationSet::slot_names(kListLength), parent());
  for (int round = 1; round <= kRounds; ++round) {
    const int step =
        GetParam().only_step != 0 ? GetParam().only_step : round % (kListLength + 1) + 1;
    const ProgramRun killed = run_without_terminal(worker(
        MERIVOL_BINARY, set.dir(), {}, inject(GetParam().inside_a_step, "signal=SIGKILL", step)));
    ASSERT_TRUE(killed_by(killed, SIGKILL)) << "round " << round << ": " << describe(killed.exit);

    // A kill on a share leaves its share lock: each clears it once it holds the names here.
    const auto recoveries =
        run_together({worker(MERIVOL_RECOVER_BINARY, set.dir(), {"--clear-share-lock", "--finish"}),
                      worker(MERIVOL_RECOVER_BINARY, set.dir(), {"--clear-share-lock", "--undo"})});
    const FileSet now = set.now();
    ASSERT_EQ(contents_of(now), contents_of(set.untouched()))
        << "round " << round << ", killed at step " << step << ":\n"
        << ::testing::PrintToString(now) << "\n--finish:\n"
        << recoveries[0].standard_output << recoveries[0].standard_error << "--undo:\n"
        << recoveries[1].standard_output << recoveries[1].standard_error;
    // One of them put the names right; the set is whole again.
    ASSERT_FALSE(set.dir().exists(kTemporaryFile))
        << "round " << round << ":\n"
        << recoveries[0].standard_error << recoveries[1].standard_error;
  }
}

INSTANTIATE_TEST_SUITE_P(Grounds, TwoWorkers, ::testing::ValuesIn(kGrounds), case_name);

std::vector<Ground> grounds_of_their_own() {
  std::vector<Ground> grounds;
  for (const Ground& ground : kGrounds) {
    if (ground.kind) grounds.push_back(ground);
  }
  return grounds;
}

INSTANTIATE_TEST_SUITE_P(Grounds, TwoRecoveries, ::testing::ValuesIn(grounds_of_their_own()),
                         case_name);

}  // namespace
}  // namespace merivol::testing

// One set of names, one worker at a time: while merivol runs its chain, or merivol-recover puts
// the names right, the other one is refused and changes nothing. strace holds the first worker
// in the middle of its renames (a delay on a rename), long enough for the second to start.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#include "fault/fault_injection.h"
#include "support/merivol_command.h"
#include "support/recover_command.h"

namespace merivol::testing {
namespace {

using namespace std::chrono_literals;

constexpr auto kHeldFor = "delay_enter=1500000";  // 1.5 s on the held rename

bool exited_with(const ProgramRun& run, int code) {
  return !run.exit.timed_out && run.exit.exited && run.exit.code == code;
}

// Waits until the files under the set's directory are no longer `before`: the first worker
// has made its first rename and is held at its next one.
void wait_for_change(const RotationSet& set, const FileSet& before) {
  for (int tries = 0; tries < 500 && set.now() == before; ++tries) std::this_thread::sleep_for(5ms);
  ASSERT_NE(set.now(), before) << "the first worker never renamed anything";
}

using SetLock = StraceTest;

TEST_F(SetLock, RecoveryBesideARunIsRefused) {
  const RotationSet set(3);
  auto run = std::async(std::launch::async, [&] {
    return run_without_terminal(under_strace(set.dir(), inject("renameat2", kHeldFor, 2)));
  });
  wait_for_change(set, set.untouched());
  const FileSet during = set.now();

  for (const char* mode : {"", "--finish", "--undo"}) {
    SCOPED_TRACE(*mode ? mode : "report");
    const ProgramRun recovery = run_without_terminal(recover_command(
        set.dir(), *mode ? std::vector<std::string>{mode} : std::vector<std::string>{}));
    EXPECT_TRUE(exited_with(recovery, 1)) << describe(recovery.exit) << recovery.standard_error;
    EXPECT_EQ(recovery.standard_output, "");
    EXPECT_TRUE(holds(recovery.standard_error, "another merivol or merivol-recover is at work"))
        << recovery.standard_error;
    EXPECT_EQ(set.now(), during);
  }

  const ProgramRun finished = run.get();
  EXPECT_TRUE(holds(finished.standard_error, "Successful")) << finished.standard_error;
  EXPECT_EQ(set.now(), set.rotated());
}

TEST_F(SetLock, RunBesideARecoveryIsRefusedAtStep1) {
  const RotationSet set(3);
  ASSERT_TRUE(killed_by(
      run_without_terminal(under_strace(set.dir(), inject("renameat2", "signal=SIGKILL", 3))),
      SIGKILL));
  const FileSet interrupted = set.now();
  auto recovery = std::async(std::launch::async, [&] {
    return run_without_terminal(program_under_strace(
        MERIVOL_RECOVER_BINARY, set.dir(), inject("renameat2", kHeldFor, 2), {"--finish"}));
  });
  wait_for_change(set, interrupted);
  const FileSet during = set.now();

  const ProgramRun run = run_without_terminal(merivol_command(set.dir()));
  EXPECT_TRUE(exited_with(run, 0)) << describe(run.exit);
  EXPECT_EQ(last_line(run.standard_error), error_line(70, call_site::rename_step(3, 1)));
  EXPECT_EQ(set.now(), during);

  EXPECT_TRUE(exited_with(recovery.get(), 0));
  EXPECT_EQ(set.now(), set.rotated());
}

// The lock is on the directories: a run from another current directory that lists the same
// files by their full names is kept away too, from its step 1 on.
TEST_F(SetLock, RunFromAnotherDirectoryOnTheSameFilesIsRefused) {
  const RotationSet set(3);
  const TempDir elsewhere;
  std::string config = "the same files, by their full names\r\n";
  for (int k = 1; k <= 3; ++k) config += (set.dir() / set.name(k)).string() + "\r\n";
  elsewhere.write("MERIVOL.CFG", config);
  auto run = std::async(std::launch::async, [&] {
    return run_without_terminal(under_strace(set.dir(), inject("renameat2", kHeldFor, 2)));
  });
  wait_for_change(set, set.untouched());
  const FileSet during = set.now();

  const ProgramRun other = run_without_terminal(merivol_command(elsewhere));
  EXPECT_EQ(last_line(other.standard_error), error_line(70, call_site::rename_step(3, 1)));
  EXPECT_EQ(set.now(), during);
  EXPECT_FALSE(std::filesystem::exists(elsewhere / "FILONE.TMP"));

  EXPECT_TRUE(holds(run.get().standard_error, "Successful"));
  EXPECT_EQ(set.now(), set.rotated());
}

}  // namespace
}  // namespace merivol::testing

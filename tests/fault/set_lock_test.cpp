// One set of names, one worker at a time: while merivol runs its chain, or merivol-recover puts
// the names right, the other one is refused and changes nothing. strace holds the first worker
// in the middle of its renames (a delay on a rename), long enough for the second to start.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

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

// `command` run as nobody, without root's power over permissions.
ChildCommand as_nobody(ChildCommand command) {
  std::vector<std::string> arguments = {"--reuid=65534", "--regid=65534", "--clear-groups", "--",
                                        command.program.string()};
  arguments.insert(arguments.end(), command.arguments.begin(), command.arguments.end());
  command.program = "/usr/bin/setpriv";
  command.arguments = std::move(arguments);
  return command;
}

void give_to_nobody(const std::filesystem::path& dir) {
  ASSERT_EQ(::chown(dir.c_str(), 65534, 65534), 0) << dir;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    ASSERT_EQ(::lchown(entry.path().c_str(), 65534, 65534), 0) << entry.path();
  }
}

// The gap in the lock, as it is: a directory that the user may write and search but not read
// cannot be opened, so it is not locked but passed over. A second run of the same files from
// another directory, where nothing else is shared, is then not kept away by the lock: it fails
// at its step 1 with 53, the first name having been moved on by the first run, and not with 70.
// Nothing is lost, and the first run rotates.
TEST_F(SetLock, UnreadableListedDirectoryIsNotLocked) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the programs as nobody";
  if (::access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "setpriv (util-linux) is missing";
  const RotationSet set({"sub/A", "sub/B", "sub/C"});
  const TempDir elsewhere;
  std::string config = "the same files, by their full names\r\n";
  for (int k = 1; k <= 3; ++k) config += (set.dir() / set.name(k)).string() + "\r\n";
  elsewhere.write("MERIVOL.CFG", config);
  give_to_nobody(set.dir().path());
  give_to_nobody(elsewhere.path());
  // Write and search only: names inside may change, the directory cannot be opened.
  ASSERT_EQ(::chmod((set.dir() / "sub").c_str(), 0300), 0);

  auto run = std::async(std::launch::async, [&] {
    return run_without_terminal(
        as_nobody(under_strace(set.dir(), inject("renameat2", kHeldFor, 2))));
  });
  wait_for_change(set, set.untouched());
  const FileSet during = set.now();

  const ProgramRun other = run_without_terminal(as_nobody(merivol_command(elsewhere)));
  EXPECT_EQ(last_line(other.standard_error), error_line(53, call_site::rename_step(3, 1)))
      << other.standard_error;
  EXPECT_EQ(set.now(), during);
  EXPECT_FALSE(std::filesystem::exists(elsewhere / "FILONE.TMP"));

  const ProgramRun first = run.get();
  ::chmod((set.dir() / "sub").c_str(), 0700);
  EXPECT_TRUE(holds(first.standard_error, "Successful")) << first.standard_error;
  EXPECT_EQ(set.now(), set.rotated());
}

}  // namespace
}  // namespace merivol::testing

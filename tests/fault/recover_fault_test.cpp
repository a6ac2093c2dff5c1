// merivol-recover on real interrupted sets: a run of merivol killed (SIGKILL through strace)
// or failing at every step of the chain, for 2, 3 and 10 files, then the report, --finish and,
// from a copy of the same set, --undo; the link-and-unlink way cut off between its two calls;
// a FILONE.TMP of someone else's; names missing or removed; and the recovery's own renames
// interrupted at every step and recovered again.

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <sstream>

#include "fault/fault_injection.h"
#include "support/case_names.h"
#include "support/recover_command.h"

namespace merivol::testing {
namespace {

const std::string kFinish = "--finish";
const std::string kUndo = "--undo";
const std::string kClearShareLock = "--clear-share-lock";

ProgramRun recover(const RotationSet& set, std::vector<std::string> arguments = {}) {
  return run_without_terminal(recover_command(set.dir(), std::move(arguments)));
}

bool exited_with(const ProgramRun& run, int code) {
  return !run.exit.timed_out && run.exit.exited && run.exit.code == code;
}

std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

// How many lines are renames or removals done by merivol-recover, or proposed (indented).
int commands_in(const std::string& text) {
  std::istringstream lines(text);
  int count = 0;
  for (std::string line; std::getline(lines, line);) {
    line.erase(0, line.find_first_not_of(' '));
    count += line.starts_with("mv -n ") || line.starts_with("[ ");
  }
  return count;
}

FileSet without(FileSet files, const std::string& name) {
  files.erase(name);
  return files;
}

// Two rotations: name k holds what name k+2 held, counting round.
FileSet rotated_twice(const RotationSet& set) {
  FileSet files = set.untouched();
  const int n = set.size();
  for (int k = 1; k <= n; ++k) files[set.name(k)] = set.contents((k + 1) % n + 1);
  return files;
}

std::string stopped_after(const RotationSet& set, int step) {
  return "The rotation of the " + std::to_string(set.size()) +
         " files in MERIVOL.CFG stopped after step " + std::to_string(step) + " of " +
         std::to_string(set.size() + 1) + ".";
}

std::string quoted(const std::string& name) { return "'" + name + "'"; }

ProgramRun kill_merivol_at(const RotationSet& set, int step) {
  return run_without_terminal(under_strace(set.dir(), inject("renameat2", "signal=SIGKILL", step)));
}

// --- A run of merivol killed at step K ----------------------------------------------------

using KilledRotation = StraceTestWithParam<ChainStep>;

TEST_P(KilledRotation, ReportsTheStepFinishesAndUndoes) {
  const ChainStep at = GetParam();
  const RotationSet killed(at.n);
  ASSERT_TRUE(killed_by(kill_merivol_at(killed, at.step), SIGKILL));
  const FileSet interrupted = killed.now();
  ASSERT_EQ(interrupted, killed.after_steps(at.step - 1));
  const RotationSet copy(at.n);
  put_files(copy.dir(), interrupted);
  const int done = at.step - 1;

  // The report tells the step and changes nothing.
  const ProgramRun report = recover(killed);
  if (done == 0) {
    EXPECT_TRUE(exited_with(report, 0)) << everything(report);
    EXPECT_EQ(report.standard_output,
              "Nothing to recover: FILONE.TMP is not there, and every listed name holds a file.\n");
  } else {
    EXPECT_TRUE(exited_with(report, 1)) << everything(report);
    EXPECT_EQ(first_line(report.standard_output), stopped_after(killed, done));
    // Both plans, one command per rename.
    EXPECT_EQ(commands_in(report.standard_output), at.n + 1 - done + done)
        << report.standard_output;
  }
  EXPECT_EQ(killed.now(), interrupted);

  // --finish does the remaining steps: the full rotation, byte for byte.
  const ProgramRun finish = recover(killed, {kFinish});
  EXPECT_TRUE(exited_with(finish, 0)) << everything(finish);
  EXPECT_EQ(finish.standard_error, "");
  EXPECT_EQ(killed.now(), done == 0 ? killed.untouched() : killed.rotated());
  EXPECT_EQ(commands_in(finish.standard_output), done == 0 ? 0 : at.n + 1 - done);

  // --undo, from the same interrupted set: the names before the run.
  const ProgramRun undo = recover(copy, {kUndo});
  EXPECT_TRUE(exited_with(undo, 0)) << everything(undo);
  EXPECT_EQ(copy.now(), copy.untouched());
  EXPECT_EQ(commands_in(undo.standard_output), done);

  // And merivol works again: one more rotation.
  const ProgramRun next = run_without_terminal(merivol_command(killed.dir()));
  EXPECT_TRUE(exited_normally(next)) << everything(next);
  EXPECT_TRUE(holds(next.standard_error, "Successful")) << next.standard_error;
  EXPECT_EQ(killed.now(), done == 0 ? killed.rotated() : rotated_twice(killed));
}

INSTANTIATE_TEST_SUITE_P(ChainSteps, KilledRotation,
                         ::testing::ValuesIn(every_chain_step({2, 3, 10})), chain_step_name);

// --- The link-and-unlink way, killed between the two --------------------------------------

const std::vector<std::string> kNoReplaceRefused = {"-e", "inject=renameat2:error=EINVAL"};

std::vector<std::string> without_no_replace(std::vector<std::string> more) {
  std::vector<std::string> options = kNoReplaceRefused;
  options.insert(options.end(), more.begin(), more.end());
  return options;
}

ProgramRun kill_between_link_and_unlink(const RotationSet& set, int step) {
  return run_without_terminal(
      under_strace(set.dir(), without_no_replace(inject("unlinkat", "signal=SIGKILL", step))));
}

using BothNames = StraceTestWithParam<ChainStep>;

TEST_P(BothNames, FinishAndUndoLoseNothing) {
  const ChainStep at = GetParam();
  // Killed twice the same way: a copy would not keep the one file under two names.
  const RotationSet killed(at.n);
  const RotationSet copy(at.n);
  ASSERT_TRUE(killed_by(kill_between_link_and_unlink(killed, at.step), SIGKILL));
  ASSERT_TRUE(killed_by(kill_between_link_and_unlink(copy, at.step), SIGKILL));
  const FileSet interrupted = killed.now();
  ASSERT_EQ(interrupted.size(), killed.untouched().size() + 1) << "one file under two names";
  ASSERT_EQ(copy.now(), interrupted);

  const ProgramRun report = recover(killed);
  EXPECT_TRUE(exited_with(report, 1)) << everything(report);
  EXPECT_TRUE(first_line(report.standard_output)
                  .starts_with("The rotation of the " + std::to_string(at.n) +
                               " files in MERIVOL.CFG stopped inside step " +
                               std::to_string(at.step) + " of " + std::to_string(at.n + 1) + ": "))
      << report.standard_output;
  EXPECT_EQ(killed.now(), interrupted);

  const ProgramRun finish = recover(killed, {kFinish});
  EXPECT_TRUE(exited_with(finish, 0)) << everything(finish);
  EXPECT_EQ(killed.now(), killed.rotated());

  const ProgramRun undo = recover(copy, {kUndo});
  EXPECT_TRUE(exited_with(undo, 0)) << everything(undo);
  EXPECT_EQ(copy.now(), copy.untouched());
}

INSTANTIATE_TEST_SUITE_P(ChainSteps, BothNames, ::testing::ValuesIn(every_chain_step({2, 3, 10})),
                         chain_step_name);

// --- A failure at step K because the listed file does not exist ---------------------------

using MissingListedFile = StraceTestWithParam<ChainStep>;

TEST_P(MissingListedFile, FinishRefusedUndoWorks) {
  const ChainStep at = GetParam();
  const RotationSet failed(at.n);
  const std::string missing = failed.name(at.step);
  std::filesystem::remove(failed.dir() / missing);
  const ProgramRun run = run_without_terminal(merivol_command(failed.dir()));
  ASSERT_EQ(last_line(run.standard_error), rename_error_line(53, at)) << run.standard_error;
  const FileSet interrupted = failed.now();
  ASSERT_EQ(interrupted, without(failed.after_steps(at.step - 1), missing));

  const ProgramRun report = recover(failed);
  EXPECT_TRUE(exited_with(report, 1)) << everything(report);
  EXPECT_EQ(first_line(report.standard_output), stopped_after(failed, at.step - 1));
  EXPECT_TRUE(
      holds(report.standard_output, "--finish cannot be done: " + quoted(missing) + " is missing"))
      << report.standard_output;

  const ProgramRun finish = recover(failed, {kFinish});
  EXPECT_TRUE(exited_with(finish, 1)) << everything(finish);
  EXPECT_EQ(finish.standard_output, "");
  EXPECT_TRUE(holds(finish.standard_error, quoted(missing) + " is missing"))
      << finish.standard_error;
  EXPECT_TRUE(holds(finish.standard_error,
                    "Nothing changed. merivol-recover --undo can put the names back"));
  EXPECT_EQ(failed.now(), interrupted);

  // Undone, but the set is not whole: the name that was missing before the run still is.
  const ProgramRun undo = recover(failed, {kUndo});
  EXPECT_TRUE(exited_with(undo, 1)) << everything(undo);
  EXPECT_EQ(failed.now(), without(failed.untouched(), missing));
  EXPECT_TRUE(holds(undo.standard_output, quoted(missing) + ", is missing"))
      << undo.standard_output;
}

std::vector<ChainStep> steps_a_missing_file_can_fail() {
  std::vector<ChainStep> steps;
  for (const ChainStep& step : every_chain_step({3, 10})) {
    if (step.step >= 2 && step.step <= step.n) steps.push_back(step);
  }
  return steps;
}

INSTANTIATE_TEST_SUITE_P(ChainSteps, MissingListedFile,
                         ::testing::ValuesIn(steps_a_missing_file_can_fail()), chain_step_name);

// --- A listed name removed after the crash -----------------------------------------------

struct RemovedName {
  int n;
  int killed_at;  // the step merivol was killed at
  int removed;    // the listed name removed afterwards, one --finish needs
};

void PrintTo(const RemovedName& c, std::ostream* out) {
  *out << c.n << " files killed at step " << c.killed_at << ", name " << c.removed << " removed";
}

using NameRemovedAfterCrash = StraceTestWithParam<RemovedName>;

TEST_P(NameRemovedAfterCrash, FinishRefusedUndoWorks) {
  const RemovedName c = GetParam();
  const RotationSet set(c.n);
  ASSERT_TRUE(killed_by(kill_merivol_at(set, c.killed_at), SIGKILL));
  const std::string removed = set.name(c.removed);
  std::filesystem::remove(set.dir() / removed);
  const FileSet before = set.now();

  const ProgramRun finish = recover(set, {kFinish});
  EXPECT_TRUE(exited_with(finish, 1)) << everything(finish);
  EXPECT_EQ(finish.standard_output, "");
  EXPECT_TRUE(holds(finish.standard_error, "cannot finish: " + quoted(removed) + " is missing"))
      << finish.standard_error;
  EXPECT_EQ(set.now(), before);

  const ProgramRun undo = recover(set, {kUndo});
  EXPECT_TRUE(exited_with(undo, 1)) << everything(undo);
  EXPECT_EQ(set.now(), without(set.untouched(), removed));
}

INSTANTIATE_TEST_SUITE_P(Sets, NameRemovedAfterCrash,
                         ::testing::Values(RemovedName{10, 3, 7}, RemovedName{10, 3, 10},
                                           RemovedName{10, 10, 10}, RemovedName{3, 2, 3}),
                         [](const auto& param_info) {
                           return std::string("N") + std::to_string(param_info.param.n) + "_Step" +
                                  std::to_string(param_info.param.killed_at) + "_Name" +
                                  std::to_string(param_info.param.removed);
                         });

// --- A FILONE.TMP that no run of merivol with this list left ------------------------------

struct ForeignCase {
  int n;
  const char* option;  // "" for the report
};

void PrintTo(const ForeignCase& c, std::ostream* out) {
  *out << c.n << " files, " << (*c.option ? c.option : "report");
}

using ForeignTemporary = StraceTestWithParam<ForeignCase>;

TEST_P(ForeignTemporary, RefusedAndNothingChanges) {
  const ForeignCase c = GetParam();
  const RotationSet set(c.n);
  set.dir().write(kTemporaryFile, "someone else's temporary file\n");
  const FileSet before = set.now();

  const ProgramRun run =
      recover(set, *c.option ? std::vector<std::string>{c.option} : std::vector<std::string>{});

  EXPECT_TRUE(exited_with(run, 1)) << everything(run);
  EXPECT_EQ(run.standard_output, "");
  EXPECT_TRUE(holds(run.standard_error, "was not left by a run of merivol with this list"))
      << run.standard_error;
  // What to look at, and what to do.
  for (const char* advice :
       {"Look at what it holds", "another configuration file", "in another directory",
        "move it out of the way (mv -n FILONE.TMP OTHER-NAME) and run merivol-recover again"}) {
    EXPECT_TRUE(holds(run.standard_error, advice)) << advice << "\n" << run.standard_error;
  }
  EXPECT_EQ(set.now(), before);
}

// The refusal's advice followed: a FILONE.TMP left by a run with another list in the same
// directory is recovered with that list, and one moved out of the way leaves nothing to do.
using AnotherListsTemporary = StraceTest;

TEST_F(AnotherListsTemporary, IsRecoveredWithThatListOrMovedAway) {
  const RotationSet set(3);
  const std::string other_list = "another list\r\nx\r\ny\r\n";
  write_files(set.dir(), {{"other.cfg", other_list}, {"x", "x"}, {"y", "y"}});
  ASSERT_TRUE(killed_by(run_without_terminal(under_strace(
                            set.dir(), inject("renameat2", "signal=SIGKILL", 2), {"other.cfg"})),
                        SIGKILL));
  const FileSet interrupted = set.now();

  const ProgramRun refused = recover(set);
  EXPECT_TRUE(exited_with(refused, 1)) << everything(refused);
  EXPECT_TRUE(holds(refused.standard_error, "run merivol-recover here with that file"))
      << refused.standard_error;
  EXPECT_EQ(set.now(), interrupted);

  const ProgramRun undo = recover(set, {kUndo, "other.cfg"});
  EXPECT_TRUE(exited_with(undo, 0)) << everything(undo);
  EXPECT_EQ(set.now(), with(set.untouched(), {{"other.cfg", other_list}, {"x", "x"}, {"y", "y"}}));

  // Someone else's, moved out of the way as the refusal says.
  set.dir().write(kTemporaryFile, "someone else's\n");
  EXPECT_TRUE(exited_with(recover(set), 1));
  std::filesystem::rename(set.dir() / kTemporaryFile, set.dir() / "OTHER-NAME");
  const ProgramRun whole = recover(set);
  EXPECT_TRUE(exited_with(whole, 0)) << everything(whole);
}

std::vector<ForeignCase> every_foreign_case() {
  std::vector<ForeignCase> cases;
  for (const int n : {2, 3, 10}) {
    for (const char* option : {"", "--finish", "--undo"}) cases.push_back({n, option});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Sets, ForeignTemporary, ::testing::ValuesIn(every_foreign_case()),
                         [](const auto& param_info) {
                           const std::string option = param_info.param.option;
                           return std::string("N") + std::to_string(param_info.param.n) + "_" +
                                  (option.empty()      ? "Report"
                                   : option == kFinish ? "Finish"
                                                       : "Undo");
                         });

// --- The recovery's own renames interrupted at every step, and recovered again ------------

// How the recovery's own rename is cut short. (Its claim way, killed between the claim and
// the rename over it, is in recover_on_mounts_test.cpp, on FAT, where steps claim names.)
enum class Cut {
  kRename,  // a killed rename
  kLink,    // the link-and-unlink way, killed between the two
};

struct InterruptedRecovery {
  int n;
  int killed_at;      // the step merivol was killed at
  bool finish;        // the mode that was interrupted: --finish, or --undo
  int recovery_call;  // the call of the recovery that was interrupted, from 1
  Cut cut;
};

const char* cut_name(Cut cut) {
  switch (cut) {
    case Cut::kLink:
      return "Unlink";
    case Cut::kRename:
      break;
  }
  return "Rename";
}

void PrintTo(const InterruptedRecovery& c, std::ostream* out) {
  *out << (c.finish ? "--finish" : "--undo") << " of " << c.n << " killed at step " << c.killed_at
       << ", itself at " << cut_name(c.cut) << " " << c.recovery_call;
}

std::vector<std::string> recovery_kill(const InterruptedRecovery& c) {
  switch (c.cut) {
    case Cut::kLink:
      return without_no_replace(inject("unlinkat", "signal=SIGKILL", c.recovery_call));
    case Cut::kRename:
      break;
  }
  return inject("renameat2", "signal=SIGKILL", c.recovery_call);
}

using RecoveryAgain = StraceTestWithParam<InterruptedRecovery>;

TEST_P(RecoveryAgain, EndsWhole) {
  const InterruptedRecovery c = GetParam();
  const RotationSet set(c.n);
  ASSERT_TRUE(killed_by(kill_merivol_at(set, c.killed_at), SIGKILL));

  const ProgramRun cut = run_without_terminal(program_under_strace(
      MERIVOL_RECOVER_BINARY, set.dir(), recovery_kill(c), {c.finish ? kFinish : kUndo}));
  ASSERT_TRUE(killed_by(cut, SIGKILL)) << everything(cut);
  const FileSet interrupted = set.now();

  // The killed recovery left its share lock: the next one refuses, naming it, until the user,
  // having made sure that no other worker is at these names, clears it.
  const ProgramRun refused = recover(set, {c.finish ? kFinish : kUndo});
  EXPECT_TRUE(exited_with(refused, 1)) << everything(refused);
  EXPECT_TRUE(holds(refused.standard_error, kClearShareLock)) << everything(refused);
  EXPECT_EQ(set.now(), interrupted);

  // The same mode again, and from a copy the other one: both end whole.
  const ProgramRun again = recover(set, {kClearShareLock, c.finish ? kFinish : kUndo});
  EXPECT_TRUE(exited_with(again, 0)) << everything(again);
  EXPECT_EQ(set.now(), c.finish ? set.rotated() : set.untouched());

  if (c.cut == Cut::kLink) return;  // a plain copy would not keep the file under two names
  const RotationSet copy(c.n);
  put_files(copy.dir(), interrupted);
  const ProgramRun other = recover(copy, {c.finish ? kUndo : kFinish});
  EXPECT_TRUE(exited_with(other, 0)) << everything(other);
  EXPECT_EQ(copy.now(), c.finish ? copy.untouched() : copy.rotated());
}

std::vector<InterruptedRecovery> every_interrupted_recovery() {
  std::vector<InterruptedRecovery> cases;
  for (const int n : {2, 3, 10}) {
    for (int killed_at = 2; killed_at <= n + 1; ++killed_at) {
      const int done = killed_at - 1;
      for (const bool finish : {true, false}) {
        const int renames = finish ? n + 1 - done : done;
        for (int call = 1; call <= renames; ++call) {
          cases.push_back({n, killed_at, finish, call, Cut::kRename});
          if (n != 3) continue;
          cases.push_back({n, killed_at, finish, call, Cut::kLink});
        }
      }
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Cut, RecoveryAgain, ::testing::ValuesIn(every_interrupted_recovery()),
                         [](const auto& param_info) {
                           const InterruptedRecovery& c = param_info.param;
                           return std::string(c.finish ? "Finish" : "Undo") + "_" +
                                  std::string("N") + std::to_string(c.n) + "_Step" +
                                  std::to_string(c.killed_at) + "_" + cut_name(c.cut) +
                                  std::to_string(c.recovery_call);
                         });

// A name that cannot be looked up (here an I/O error on it) is refused before any rename.
using UnreadableName = StraceTest;

TEST_F(UnreadableName, IsRefusedBeforeAnyRename) {
  const RotationSet set(3);
  ASSERT_TRUE(killed_by(kill_merivol_at(set, 3), SIGKILL));
  const FileSet interrupted = set.now();
  // strace matches the name as the program gives it, relative to the set's directory.
  std::vector<std::string> fault = {"-P", set.name(3)};
  for (const std::string& option : inject("newfstatat", "error=EIO", 1)) fault.push_back(option);

  const ProgramRun run = run_without_terminal(
      program_under_strace(MERIVOL_RECOVER_BINARY, set.dir(), fault, {kFinish}));

  EXPECT_TRUE(exited_with(run, 1)) << everything(run);
  EXPECT_EQ(last_line(run.standard_error),
            "merivol-recover: " + quoted(set.name(3)) +
                " cannot be looked up: media fault (error 72: Input/output error). Nothing "
                "changed.");
  EXPECT_EQ(set.now(), interrupted);
}

// --- The renames made durable, as merivol's are ----------------------------------------

struct FlushCase {
  const char* name;
  const char* fault;  // injected into the first fsync
  bool finish;
  int status;
};

using RecoveryFlush = StraceTestWithParam<FlushCase>;

TEST_P(RecoveryFlush, NamesStayRight) {
  const FlushCase& c = GetParam();
  const RotationSet set(3);
  ASSERT_TRUE(killed_by(kill_merivol_at(set, 3), SIGKILL));

  const ProgramRun run = run_without_terminal(
      program_under_strace(MERIVOL_RECOVER_BINARY, set.dir(), inject("fsync", c.fault, 1),
                           {c.finish ? kFinish : kUndo}));

  EXPECT_TRUE(exited_with(run, c.status)) << everything(run);
  EXPECT_EQ(set.now(), c.finish ? set.rotated() : set.untouched());
  if (c.status == 0) {
    EXPECT_EQ(run.standard_error, "");
  } else {
    EXPECT_TRUE(holds(run.standard_error,
                      "the names are put right, but writing them to the disk failed: media "
                      "fault (error 72: Input/output error)"))
        << run.standard_error;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Flushes, RecoveryFlush,
    ::testing::Values(FlushCase{"MediaFault_Finish", "error=EIO", true, 1},
                      FlushCase{"MediaFault_Undo", "error=EIO", false, 1},
                      // A file system without a flush for directories: nothing more to do.
                      FlushCase{"NoDirectoryFlush_Finish", "error=EINVAL", true, 0}),
    case_name);

// --- Signals: held from the first rename to the last ---------------------------------------

struct SignalCase {
  const char* name;
  int number;
  bool finish;
};

void PrintTo(const SignalCase& c, std::ostream* out) {
  *out << c.name << " during " << (c.finish ? "--finish" : "--undo");
}

using SignalDuringRecovery = StraceTestWithParam<SignalCase>;

TEST_P(SignalDuringRecovery, EndsAfterTheLastRename) {
  const SignalCase c = GetParam();
  const RotationSet set(3);
  ASSERT_TRUE(killed_by(kill_merivol_at(set, 3), SIGKILL));

  const ProgramRun run = run_without_terminal(program_under_strace(
      MERIVOL_RECOVER_BINARY, set.dir(),
      inject("renameat2", "signal=" + std::to_string(c.number), 1), {c.finish ? kFinish : kUndo}));

  EXPECT_TRUE(killed_by(run, c.number)) << everything(run);
  EXPECT_EQ(set.now(), c.finish ? set.rotated() : set.untouched());
  EXPECT_EQ(commands_in(run.standard_output), 2) << run.standard_output;
  EXPECT_TRUE(holds(run.standard_output, c.finish ? "Finished: " : "Undone: "))
      << run.standard_output;
}

std::vector<SignalCase> every_signal_case() {
  std::vector<SignalCase> cases;
  for (const bool finish : {true, false}) {
    cases.push_back({"SIGINT", SIGINT, finish});
    cases.push_back({"SIGTERM", SIGTERM, finish});
    cases.push_back({"SIGHUP", SIGHUP, finish});
    cases.push_back({"SIGQUIT", SIGQUIT, finish});
    // Not handled but blocked: the C library's real-time signals, and the others whose
    // default action ends the process.
    cases.push_back({"SIGUSR1", SIGUSR1, finish});
    cases.push_back({"SIGALRM", SIGALRM, finish});
    cases.push_back({"SIGXFSZ", SIGXFSZ, finish});
    cases.push_back({"SIGRTMIN", SIGRTMIN, finish});
    cases.push_back({"SIGRTMAX", SIGRTMAX, finish});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalDuringRecovery, ::testing::ValuesIn(every_signal_case()),
                         [](const auto& param_info) {
                           return std::string(param_info.param.name) +
                                  (param_info.param.finish ? "_Finish" : "_Undo");
                         });

// Before the first rename nothing is held: a signal ends the run at once, and nothing changes.
TEST_F(SignalDuringRecovery, BeforeTheFirstRenameEndsAtOnce) {
  const RotationSet set(3);
  ASSERT_TRUE(killed_by(kill_merivol_at(set, 3), SIGKILL));
  const FileSet interrupted = set.now();

  const ProgramRun run = run_without_terminal(program_under_strace(
      MERIVOL_RECOVER_BINARY, set.dir(), inject("read", "signal=SIGTERM", 1), {kFinish}));

  EXPECT_TRUE(killed_by(run, SIGTERM)) << everything(run);
  EXPECT_EQ(set.now(), interrupted);
}

}  // namespace
}  // namespace merivol::testing

// merivol-recover on the mounts where the names tell different things: FAT (fusefat), where a
// step claims its new name with an empty file, every file shows one mode and "a" and "A" are
// one name; ext4 and tmpfs, where no step leaves a claim or a copy; and lists whose names fit
// two moments of the rotation. What is looked at is what a user sees: the exit status, the
// lines, and the files under their names.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "fault/fault_injection.h"
#include "support/case_names.h"
#include "support/mounted_file_system.h"
#include "support/recover_command.h"

namespace merivol::testing {
namespace {

const std::string kFinish = "--finish";
const std::string kUndo = "--undo";
const std::string kClearShareLock = "--clear-share-lock";

ProgramRun recover(const TempDir& dir, std::vector<std::string> arguments = {}) {
  return run_without_terminal(recover_command(dir, std::move(arguments)));
}

bool exited_with(const ProgramRun& run, int code) {
  return !run.exit.timed_out && run.exit.exited && run.exit.code == code;
}

struct RecoveryCut;
struct StillSet;
struct TwoMoments;
struct KilledList;
// The mount each kind of case runs on.
FileSystemKind kind_of(const ChainStep&);
FileSystemKind kind_of(const RecoveryCut&);
FileSystemKind kind_of(const StillSet& c);
FileSystemKind kind_of(const TwoMoments& c);
FileSystemKind kind_of(const KilledList& c);

// A test on a mount of its own, skipped, saying why, where the machine cannot make it.
template <typename Param>
class OnAMount : public StraceTestWithParam<Param> {
 protected:
  void SetUp() override {
    mount_ = std::make_unique<MountedFileSystem>(kind_of(this->GetParam()));
    if (!mount_->unavailable().empty()) GTEST_SKIP() << mount_->unavailable();
  }
  void TearDown() override { mount_.reset(); }
  const std::filesystem::path& root() const { return mount_->root(); }

 private:
  std::unique_ptr<MountedFileSystem> mount_;
};

// --- FAT: every step claims its new name, killed between the claim and the rename ---------

FileSystemKind kind_of(const ChainStep&) { return FileSystemKind::kFat32; }

// The names as a kill between the claim and the rename of `step` leaves them: as after the
// step before, and the step's new name an empty file.
FileSet with_claim_of_step(const RotationSet& set, int step) {
  FileSet files = set.after_steps(step - 1);
  const int n = set.size();
  const std::string claimed = step == 1   ? std::string(kTemporaryFile)
                              : step <= n ? set.name(step - 1)
                                          : set.name(n);
  files[claimed] = "";
  return files;
}

using ClaimCutOnFat = OnAMount<ChainStep>;

TEST_P(ClaimCutOnFat, ReportsTheClaimFinishesAndUndoes) {
  const ChainStep at = GetParam();
  const RotationSet killed(RotationSet::slot_names(at.n), root());
  // fusefat has neither the no-replace rename nor links: each step is a claim and a rename.
  ASSERT_TRUE(killed_by(run_without_terminal(under_strace(
                            killed.dir(), inject("renameat", "signal=SIGKILL", at.step))),
                        SIGKILL));
  const FileSet interrupted = killed.now();
  ASSERT_EQ(interrupted, with_claim_of_step(killed, at.step));
  const RotationSet copy(RotationSet::slot_names(at.n), root());
  put_files(copy.dir(), interrupted);

  const ProgramRun report = recover(killed.dir());
  EXPECT_TRUE(exited_with(report, 1)) << everything(report);
  const std::string first = report.standard_output.substr(0, report.standard_output.find('\n'));
  EXPECT_TRUE(holds(first, "stopped inside step " + std::to_string(at.step) + " of " +
                               std::to_string(at.n + 1) + ": "))
      << report.standard_output;
  EXPECT_TRUE(holds(first, "is an empty file that claims the new name")) << first;
  EXPECT_EQ(killed.now(), interrupted);

  // --finish takes the claim back and makes the step again, by the same way.
  const ProgramRun finish = recover(killed.dir(), {kFinish});
  EXPECT_TRUE(exited_with(finish, 0)) << everything(finish);
  EXPECT_EQ(killed.now(), killed.rotated());

  const ProgramRun undo = recover(copy.dir(), {kUndo});
  EXPECT_TRUE(exited_with(undo, 0)) << everything(undo);
  EXPECT_EQ(copy.now(), copy.untouched());
}

INSTANTIATE_TEST_SUITE_P(ChainSteps, ClaimCutOnFat,
                         ::testing::ValuesIn(every_chain_step({2, 3, 10})), chain_step_name);

// --- FAT: the recovery's own claim-way rename killed, and recovered again ------------------

// The strace fault that kills a run just before step `step` changes anything. A directory's
// first step begins with the no-replace rename; where the file system refuses it and has no
// links (FAT), every later step goes straight to its claim.
std::vector<std::string> kill_before_step(FileSystemKind kind, int step) {
  if (kind != FileSystemKind::kFat32 || step == 1) {
    return inject("renameat2", "signal=SIGKILL", step);
  }
  return inject("mknodat", "signal=SIGKILL", step);
}

struct RecoveryCut {
  int killed_at;      // the step merivol was killed at
  bool finish;        // the mode that was interrupted: --finish, or --undo
  int recovery_call;  // its rename that was killed, from 1
};

FileSystemKind kind_of(const RecoveryCut&) { return FileSystemKind::kFat32; }

void PrintTo(const RecoveryCut& c, std::ostream* out) {
  *out << (c.finish ? "--finish" : "--undo") << " of 3 killed at step " << c.killed_at
       << ", itself at its rename " << c.recovery_call;
}

using RecoveryClaimCutOnFat = OnAMount<RecoveryCut>;

TEST_P(RecoveryClaimCutOnFat, EndsWholeBothWays) {
  const RecoveryCut c = GetParam();
  const RotationSet set(RotationSet::slot_names(3), root());
  ASSERT_TRUE(killed_by(run_without_terminal(under_strace(
                            set.dir(), kill_before_step(FileSystemKind::kFat32, c.killed_at))),
                        SIGKILL));
  const ProgramRun cut = run_without_terminal(program_under_strace(
      MERIVOL_RECOVER_BINARY, set.dir(), inject("renameat", "signal=SIGKILL", c.recovery_call),
      {c.finish ? kFinish : kUndo}));
  ASSERT_TRUE(killed_by(cut, SIGKILL)) << everything(cut);
  const FileSet interrupted = set.now();

  // The killed recovery left its share lock, which the next one clears once told to.
  const ProgramRun again = recover(set.dir(), {kClearShareLock, c.finish ? kFinish : kUndo});
  EXPECT_TRUE(exited_with(again, 0)) << everything(again);
  EXPECT_EQ(set.now(), c.finish ? set.rotated() : set.untouched());

  const RotationSet copy(RotationSet::slot_names(3), root());
  put_files(copy.dir(), interrupted);
  const ProgramRun other = recover(copy.dir(), {c.finish ? kUndo : kFinish});
  EXPECT_TRUE(exited_with(other, 0)) << everything(other);
  EXPECT_EQ(copy.now(), c.finish ? copy.untouched() : copy.rotated());
}

std::vector<RecoveryCut> every_recovery_cut() {
  std::vector<RecoveryCut> cases;
  for (int killed_at = 2; killed_at <= 4; ++killed_at) {
    const int done = killed_at - 1;
    for (const bool finish : {true, false}) {
      const int renames = finish ? 4 - done : done;
      for (int call = 1; call <= renames; ++call) cases.push_back({killed_at, finish, call});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Cut, RecoveryClaimCutOnFat, ::testing::ValuesIn(every_recovery_cut()),
                         [](const auto& param_info) {
                           const RecoveryCut& c = param_info.param;
                           return std::string(c.finish ? "Finish" : "Undo") + "_Step" +
                                  std::to_string(c.killed_at) + "_Rename" +
                                  std::to_string(c.recovery_call);
                         });

// --- Sets no run left, and names the list cannot have ------------------------------------

// A directory of files and a list, as a user left them, and what every mode makes of it.
struct StillSet {
  const char* name;
  FileSystemKind kind;
  std::vector<std::string> listed;
  FileSet files;     // besides the list
  int status;        // of the report, --finish and --undo alike
  const char* says;  // a part of what the report writes (to standard output or error)
};

FileSystemKind kind_of(const StillSet& c) { return c.kind; }
void PrintTo(const StillSet& c, std::ostream* out) { *out << c.name; }

const char* const kForeign = "was not left by a run of merivol with this list";
const char* const kTemporaryInSmallLetters =
    "is FILONE.TMP itself (the directory does not tell the case of letters apart): merivol "
    "moves the first listed file to FILONE.TMP";

const StillSet kStillSets[] = {
    // FAT does not tell "filone.tmp" from FILONE.TMP: the list names the temporary name, and
    // nothing is read as two names of one step.
    {"FatTemporaryInSmallLetters",
     FileSystemKind::kFat32,
     {"filone.tmp", "b.txt"},
     {{"filone.tmp", "the only copy\n"}, {"b.txt", "b\n"}},
     1,
     kTemporaryInSmallLetters},
    {"FatTemporaryListedLast",
     FileSystemKind::kFat32,
     {"a.txt", "b.txt", "Filone.Tmp"},
     {{"a.txt", "a\n"}, {"b.txt", "b\n"}, {"Filone.Tmp", "the only copy\n"}},
     1,
     kTemporaryInSmallLetters},
    {"FatTemporaryListedNotThere",
     FileSystemKind::kFat32,
     {"a.txt", "b.txt", "filone.tmp"},
     {{"a.txt", "a\n"}, {"b.txt", "b\n"}},
     1,
     kTemporaryInSmallLetters},
    // On ext4 the small letters are a name of their own, and FILONE.TMP itself is refused.
    {"Ext4SmallLettersAreAName",
     FileSystemKind::kExt4,
     {"filone.tmp", "b.txt"},
     {{"filone.tmp", "f\n"}, {"b.txt", "b\n"}},
     0,
     "Nothing to recover"},
    {"Ext4TemporaryListedNotThere",
     FileSystemKind::kExt4,
     {"a.txt", "FILONE.TMP"},
     {{"a.txt", "a\n"}},
     1,
     "listed name 2, FILONE.TMP, is FILONE.TMP itself: merivol moves"},
    // An empty listed file beside someone else's FILONE.TMP: no step claims a name on ext4
    // and tmpfs, so it is no claim. On FAT every step claims one and every file shows one
    // mode: the names cannot tell it from a claim there.
    {"Ext4EmptyBesideForeignTemporary",
     FileSystemKind::kExt4,
     {"f1", "f2", "f3"},
     {{"f1", "A\n"}, {"f2", ""}, {"f3", "C\n"}, {"FILONE.TMP", "editor\n"}},
     1,
     kForeign},
    {"TmpfsEmptyBesideForeignTemporary",
     FileSystemKind::kTmpfs,
     {"f1", "f2", "f3"},
     {{"f1", "A\n"}, {"f2", ""}, {"f3", "C\n"}, {"FILONE.TMP", "editor\n"}},
     1,
     kForeign},
    {"FatEmptyBesideForeignTemporary",
     FileSystemKind::kFat32,
     {"f1", "f2", "f3"},
     {{"f1", "A\n"}, {"f2", ""}, {"f3", "C\n"}, {"FILONE.TMP", "editor\n"}},
     1,
     "stopped inside step 3 of 4: f2 is an empty file that claims the new name"},
    // Two listed files with the same bytes beside it: a copy only where a link shows as one.
    {"Ext4EqualBesideForeignTemporary",
     FileSystemKind::kExt4,
     {"f1", "f2", "f3"},
     {{"f1", "A\n"}, {"f2", "B\n"}, {"f3", "B\n"}, {"FILONE.TMP", "editor\n"}},
     1,
     kForeign},
    {"TmpfsEqualBesideForeignTemporary",
     FileSystemKind::kTmpfs,
     {"f1", "f2", "f3"},
     {{"f1", "A\n"}, {"f2", "B\n"}, {"f3", "B\n"}, {"FILONE.TMP", "editor\n"}},
     1,
     kForeign},
    {"FatEqualBesideForeignTemporary",
     FileSystemKind::kFat32,
     {"f1", "f2", "f3"},
     {{"f1", "A\n"}, {"f2", "B\n"}, {"f3", "B\n"}, {"FILONE.TMP", "editor\n"}},
     1,
     kForeign},
};

using StillSets = OnAMount<StillSet>;

std::string list_of(const std::vector<std::string>& names) {
  std::string list = "list\r\n";
  for (const std::string& name : names) list += name + "\r\n";
  return list;
}

TEST_P(StillSets, EveryModeAgrees) {
  const StillSet& c = GetParam();
  const TempDir dir(root());
  write_files(dir, with(c.files, {{"MERIVOL.CFG", list_of(c.listed)}}));
  const FileSet before = files_in(dir);

  // Read as a claim, the set would be put right as a claim is: only the report is looked at.
  const bool read_as_a_step = holds(c.says, "claims");
  for (const std::vector<std::string>& mode :
       {std::vector<std::string>{}, std::vector<std::string>{kFinish},
        std::vector<std::string>{kUndo}}) {
    if (!mode.empty() && read_as_a_step) break;
    SCOPED_TRACE(mode.empty() ? "report" : mode.front());
    const ProgramRun run = recover(dir, mode);
    EXPECT_TRUE(exited_with(run, c.status)) << everything(run);
    EXPECT_TRUE(holds(run.standard_output + run.standard_error, c.says)) << everything(run);
    // Nothing removed, nothing renamed.
    EXPECT_EQ(files_in(dir), before);
  }
}

INSTANTIATE_TEST_SUITE_P(Mounts, StillSets, ::testing::ValuesIn(kStillSets), case_name);

// An empty file with no mode at all, as a claim shows where modes are kept, is no claim
// either where no step makes one.
using NoModeWhereNoStepClaims = OnAMount<StillSet>;

TEST_P(NoModeWhereNoStepClaims, IsNoClaim) {
  const StillSet& c = GetParam();
  const TempDir dir(root());
  write_files(dir, with(c.files, {{"MERIVOL.CFG", list_of(c.listed)}}));
  ASSERT_EQ(::chmod((dir / "f2").c_str(), 0), 0);
  const ProgramRun run = recover(dir, {kUndo});
  EXPECT_TRUE(exited_with(run, 1)) << everything(run);
  EXPECT_TRUE(holds(run.standard_error, kForeign)) << everything(run);
  EXPECT_EQ(read_file(dir / "f1"), "A\n");
  EXPECT_TRUE(std::filesystem::exists(dir / "f2"));
}

INSTANTIATE_TEST_SUITE_P(Mounts, NoModeWhereNoStepClaims,
                         ::testing::Values(kStillSets[5], kStillSets[6]), case_name);

// --- Two moments of the rotation that fit the names ----------------------------------------

// a b c a after its first step and after its fourth leaves the same names in use; b and c
// hold their own files in one, each other's in the other.
struct TwoMoments {
  FileSystemKind kind;
  int killed_at;     // the step merivol was killed at, before any of its calls
  int true_reading;  // the reading of the report that is what happened
};

FileSystemKind kind_of(const TwoMoments& c) { return c.kind; }
void PrintTo(const TwoMoments& c, std::ostream* out) {
  *out << name_of(c.kind) << ", killed at step " << c.killed_at;
}

// The commands under "  --undo would ..." of reading `reading` in a refusal's lines.
std::vector<std::string> undo_commands_of(const std::string& text, int reading) {
  std::istringstream lines(text);
  std::vector<std::string> commands;
  bool in_reading = false;
  bool in_undo = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("Reading ")) {
      in_reading = line.starts_with("Reading " + std::to_string(reading) + " ");
      in_undo = false;
    } else if (line.starts_with("  --")) {
      in_undo = in_reading && line.starts_with("  --undo would");
    } else if (in_undo && line.starts_with("    ")) {
      commands.push_back(line.substr(4));
    } else {
      in_undo = false;
    }
  }
  return commands;
}

using TwoMomentsFit = OnAMount<TwoMoments>;

TEST_P(TwoMomentsFit, EveryModeRefusesShowingBothReadings) {
  const TwoMoments& c = GetParam();
  const TempDir dir(root());
  const FileSet files = {{"a", "A\n"}, {"b", "B\n"}, {"c", "C\n"}};
  write_files(dir, with(files, {{"MERIVOL.CFG", list_of({"a", "b", "c", "a"})}}));
  const FileSet before = files_in(dir);
  // Killed before its step makes any change: the step before is done.
  ASSERT_TRUE(killed_by(
      run_without_terminal(under_strace(dir, kill_before_step(c.kind, c.killed_at))), SIGKILL));
  const FileSet interrupted = files_in(dir);

  std::string refusal;
  for (const std::vector<std::string>& mode :
       {std::vector<std::string>{}, std::vector<std::string>{kFinish},
        std::vector<std::string>{kUndo}}) {
    SCOPED_TRACE(mode.empty() ? "report" : mode.front());
    const ProgramRun run = recover(dir, mode);
    EXPECT_TRUE(exited_with(run, 1)) << everything(run);
    for (const char* part :
         {"2 moments of the rotation fit the names, each with the files in other places",
          "Reading 1 of 2: The rotation of the 4 files in MERIVOL.CFG stopped after step 1 of 5.",
          "Reading 2 of 2: The rotation of the 4 files in MERIVOL.CFG stopped after step 4 of 5.",
          "  b           holds the file first named c"}) {
      EXPECT_TRUE(holds(run.standard_error, part)) << part << "\n" << everything(run);
    }
    EXPECT_EQ(files_in(dir), interrupted);
    refusal = run.standard_error;
  }

  // What to do, done: the true reading's commands, run by sh, put the names back.
  const std::vector<std::string> undo = undo_commands_of(refusal, c.true_reading);
  ASSERT_FALSE(undo.empty()) << refusal;
  std::string script;
  for (const std::string& command : undo) script += (script.empty() ? "" : " && ") + command;
  ChildCommand sh;
  sh.program = "/bin/sh";
  sh.arguments = {"-c", script};
  sh.working_directory = dir.path();
  const ProgramRun pasted = run_without_terminal(sh);
  EXPECT_EQ(pasted.exit.code, 0) << script << "\n" << pasted.standard_error;
  EXPECT_EQ(files_in(dir), before) << script;
}

std::vector<TwoMoments> every_two_moments() {
  std::vector<TwoMoments> cases;
  for (const FileSystemKind kind :
       {FileSystemKind::kExt4, FileSystemKind::kTmpfs, FileSystemKind::kFat32}) {
    cases.push_back({kind, 2, 1});  // after step 1
    cases.push_back({kind, 5, 2});  // after step 4
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Mounts, TwoMomentsFit, ::testing::ValuesIn(every_two_moments()),
                         [](const auto& param_info) {
                           return std::string(name_of(param_info.param.kind)) + "_Step" +
                                  std::to_string(param_info.param.killed_at);
                         });

// --- A run killed at every call, beside a name listed twice, an empty or a like file ------

// A list and its files on a mount, killed at every call that begins a part of a step, twice
// the same way; --finish on one set and --undo on the other each end as `finished` and
// `undone` say, or, where two readings fit, refuse and change nothing.
struct KilledList {
  const char* label;
  FileSystemKind kind;
  std::vector<std::string> listed;
  FileSet files;
  FileSet finished;  // what --finish leaves, from any moment a step had begun
  bool may_have_two_readings;
};

FileSystemKind kind_of(const KilledList& c) { return c.kind; }
void PrintTo(const KilledList& c, std::ostream* out) { *out << c.label; }

// The calls each way of a step begins a part with: the no-replace rename tried first, the
// link and the removal of a name, the claim (mknod) and the rename over it; and the flush.
const std::set<std::string> kStepCalls = {"renameat2", "linkat",   "unlinkat",
                                          "mknodat",   "renameat", "fsync"};

FileSet rotated_list(const FileSet& files, const std::vector<std::string>& listed) {
  const std::size_t n = listed.size();
  FileSet now = files;
  // The chain itself, played on the names: E1 -> FILONE.TMP, Ek -> E(k-1), FILONE.TMP -> EN.
  const auto move = [&now](const std::string& from, const std::string& to) {
    now[to] = now.at(from);
    now.erase(from);
  };
  const auto plain = [](std::string name) {
    return name.starts_with("./") ? name.substr(2) : name;
  };
  move(plain(listed[0]), std::string(kTemporaryFile));
  for (std::size_t k = 1; k < n; ++k) move(plain(listed[k]), plain(listed[k - 1]));
  move(std::string(kTemporaryFile), plain(listed[n - 1]));
  return now;
}

using KilledEverywhere = OnAMount<KilledList>;

TEST_P(KilledEverywhere, EachModeEndsAsItSaysOrRefuses) {
  const KilledList& c = GetParam();
  const FileSet list = {{"MERIVOL.CFG", list_of(c.listed)}};
  const auto fresh = [&] {
    auto dir = std::make_unique<TempDir>(root());
    write_files(*dir, with(c.files, list));
    // Files written in one second or the next: one time for all, so that files with the same
    // bytes look alike in everything the mount shows of them.
    const auto time = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    for (const auto& [name, contents] : c.files) {
      std::filesystem::last_write_time(dir->path() / name, time);
    }
    return dir;
  };
  std::map<std::string, int> calls;
  {
    const auto dir = fresh();
    const TempDir record;
    run_without_terminal(under_strace(*dir, {}, {}, record / "calls"));
    ASSERT_EQ(files_in(*dir), with(c.finished, list)) << "a whole run rotates the list";
    for (const auto& [name, count] : calls_in_trace(record / "calls")) {
      if (kStepCalls.contains(name)) calls[name] += count;
    }
  }
  int refused = 0;
  int kills = 0;
  for (const auto& [call, count] : calls) {
    for (int when = 1; when <= count; ++when) {
      ++kills;
      SCOPED_TRACE(call + " #" + std::to_string(when));
      const auto finished = fresh();
      const auto undone = fresh();
      for (const TempDir* dir : {finished.get(), undone.get()}) {
        ASSERT_TRUE(killed_by(
            run_without_terminal(under_strace(*dir, inject(call, "signal=SIGKILL", when))),
            SIGKILL));
      }
      const FileSet interrupted = files_in(*finished);
      ASSERT_EQ(files_in(*undone), interrupted);
      const bool begun = interrupted != with(c.files, list);
      const bool complete = interrupted == with(c.finished, list);

      // A kill on a share leaves its share lock; no other machine works on these names.
      const ProgramRun finish = recover(*finished, {kClearShareLock, kFinish});
      const ProgramRun undo = recover(*undone, {kClearShareLock, kUndo});
      if (c.may_have_two_readings && holds(finish.standard_error, "moments of the rotation fit")) {
        ++refused;
        EXPECT_TRUE(exited_with(finish, 1) && exited_with(undo, 1)) << everything(finish);
        EXPECT_TRUE(holds(undo.standard_error, "Reading 2 of 2: ")) << everything(undo);
        EXPECT_EQ(files_in(*finished), interrupted);
        EXPECT_EQ(files_in(*undone), interrupted);
        continue;
      }
      EXPECT_TRUE(exited_with(finish, 0)) << everything(finish);
      EXPECT_EQ(files_in(*finished), with(begun ? c.finished : c.files, list))
          << ::testing::PrintToString(interrupted) << "\n"
          << everything(finish);
      EXPECT_TRUE(exited_with(undo, 0)) << everything(undo);
      EXPECT_EQ(files_in(*undone), with(complete ? c.finished : c.files, list))
          << ::testing::PrintToString(interrupted) << "\n"
          << everything(undo);
      if (HasFailure()) return;
    }
  }
  std::cout << "refused as two readings: " << refused << " of " << kills << " kill points\n";
}

const FileSet kOwnFiles = {{"a", "A\n"}, {"b", "B\n"}};

std::vector<KilledList> every_killed_list() {
  std::vector<KilledList> cases;
  // a b a rotates every file back where it was; so does a b ./a.
  for (const FileSystemKind kind : {FileSystemKind::kSshfs, FileSystemKind::kFat32}) {
    cases.push_back({"", kind, {"a", "b", "a"}, kOwnFiles, kOwnFiles, false});
    cases.push_back({"", kind, {"a", "b", "./a"}, kOwnFiles, kOwnFiles, false});
  }
  // An empty listed file beside a claim: where the file system keeps modes, a claim shows
  // none and the user's empty file its own.
  const FileSet with_empty = {{"f1", "A\n"}, {"f2", ""}, {"f3", "C\n"}};
  cases.push_back({"",
                   FileSystemKind::kSshfs,
                   {"f1", "f2", "f3"},
                   with_empty,
                   rotated_list(with_empty, {"f1", "f2", "f3"}),
                   false});
  // Two listed files alike in bytes and in all the mount shows: a link cut off beside them
  // can also be read as one cut off between them, and then the names cannot tell.
  const FileSet alike = {{"f1", "A\n"}, {"f2", "B\n"}, {"f3", "B\n"}};
  cases.push_back({"",
                   FileSystemKind::kSshfs,
                   {"f1", "f2", "f3"},
                   alike,
                   rotated_list(alike, {"f1", "f2", "f3"}),
                   true});
  static const char* const labels[] = {"SshfsABA",  "SshfsABDotA",    "FatABA",
                                       "FatABDotA", "SshfsEmptyFile", "SshfsFilesAlike"};
  for (std::size_t i = 0; i < cases.size(); ++i) cases[i].label = labels[i];
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Mounts, KilledEverywhere, ::testing::ValuesIn(every_killed_list()),
                         [](const auto& param_info) {
                           return std::string(param_info.param.label);
                         });

}  // namespace
}  // namespace merivol::testing

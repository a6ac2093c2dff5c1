// The three ways of a rename that never replaces a file, each forced in process through the
// table of system calls, and every failure of each: a file system without the no-replace
// rename (EINVAL) takes link and unlink, one without links either (EPERM) a claim and a rename
// over it, under the set's lock. After each, the names are as a user would find them: moved,
// or all as they were (or, where another process moved a name in between, nothing lost), and
// the failure carries its code with the errno behind it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "errors/failure.h"
#include "files/name_lookup.h"
#include "files/set_directories.h"
#include "files/system_file_services.h"
#include "support/case_names.h"
#include "support/system_call_faults.h"
#include "support/temp_dir.h"

namespace merivol {
namespace {

namespace fs = std::filesystem;
using testing::Call;
using testing::SystemCallFaults;
using Tree = std::map<std::string, std::string>;

Tree tree_of(const fs::path& dir) {
  Tree tree;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    const std::string name = fs::relative(entry.path(), dir).string();
    tree[name] = entry.is_directory() ? "<dir>" : testing::read_file(entry.path());
  }
  return tree;
}

const Tree kStartTree = {{"a", "a"}, {"b", "b"}, {"sub", "<dir>"}, {"sub/c", "c"}};

// kStartTree with `from` moved to `to`.
Tree moved(const std::string& from, const std::string& to) {
  Tree tree = kStartTree;
  tree[to] = tree.at(from);
  tree.erase(from);
  return tree;
}

struct Fault {
  Call call;
  int error;
  int k = 0;  // every call
};

// The ways a file system forces: no no-replace rename, and no links either.
const std::vector<Fault> kNoNoReplace = {{Call::kRenameNoReplace, EINVAL}};
const std::vector<Fault> kNoLinks = {{Call::kRenameNoReplace, EINVAL}, {Call::kLinkat, EPERM}};

std::vector<Fault> plus(std::vector<Fault> faults, std::vector<Fault> more) {
  faults.insert(faults.end(), more.begin(), more.end());
  return faults;
}

struct WayCase {
  const char* label;
  std::string existing;
  std::string new_name;
  std::vector<Fault> faults;
  unsigned code;     // 0: the rename is done
  int host_error;    // the errno the failure carries
  Tree after;        // the current directory afterwards
  bool held = true;  // the set's directories are held, as for a run
  // What another process does meanwhile, through the seam: run just before a call.
  std::function<void(SystemCallFaults&)> meanwhile = {};
  std::vector<std::pair<Call, int>> calls = {};  // how many of these the rename made
};

const WayCase kWayCases[] = {
    // 1: the system's own rename without replacing.
    {"NoReplaceMovesInOneCall",
     "a",
     "new",
     {},
     0,
     0,
     moved("a", "new"),
     true,
     {},
     {{Call::kRenameNoReplace, 1}, {Call::kLinkat, 0}, {Call::kFstatat, 0}}},
    {"NoReplaceRefusesANameInUse", "a", "b", {}, 58, EEXIST, kStartTree},
    {"NoReplaceExistingMissing", "missing", "new", {}, 53, ENOENT, kStartTree},
    {"NoReplaceFails", "a", "new", {{Call::kRenameNoReplace, EIO}}, 72, EIO, kStartTree},
    {"NoReplaceNotToBeHadAtAll",
     "a",
     "new",
     {{Call::kRenameNoReplace, ENOSYS}},
     0,
     0,
     moved("a", "new"),
     true,
     {},
     {{Call::kLinkat, 1}, {Call::kUnlinkat, 1}}},
    // 2: link, then unlink.
    {"LinkMoves",
     "a",
     "new",
     kNoNoReplace,
     0,
     0,
     moved("a", "new"),
     true,
     {},
     {{Call::kLinkat, 1}, {Call::kUnlinkat, 1}, {Call::kMknodat, 0}}},
    {"LinkMovesIntoAnotherDirectory", "a", "sub/a", kNoNoReplace, 0, 0, moved("a", "sub/a")},
    {"LinkRefusesANameInUse", "a", "b", kNoNoReplace, 58, EEXIST, kStartTree},
    {"LinkExistingMissing", "missing", "new", kNoNoReplace, 53, ENOENT, kStartTree},
    {"LinkNewDirectoryMissing", "a", "nodir/a", kNoNoReplace, 76, ENOENT, kStartTree},
    {"LinkNeverMovesADirectory", "sub", "moved", kNoNoReplace, 58, EINVAL, kStartTree},
    {"LinkFails", "a", "new", plus(kNoNoReplace, {{Call::kLinkat, EROFS}}), 70, EROFS, kStartTree},
    // A link refused with EIO is rclone's "no links here", or a failing device: the claim
    // decides. Where it can be made, the step goes on by it; where it cannot, the EIO stands.
    {"LinkEioThenTheClaimMoves",
     "a",
     "new",
     plus(kNoNoReplace, {{Call::kLinkat, EIO}}),
     0,
     0,
     moved("a", "new"),
     true,
     {},
     {{Call::kMknodat, 1}, {Call::kRenameat, 1}}},
    {"LinkEioAndTheClaimFails", "a", "new",
     plus(kNoNoReplace, {{Call::kLinkat, EIO}, {Call::kMknodat, ENOSPC}}), 72, EIO, kStartTree},
    {"LinkEioWithoutTheLock", "a", "new", plus(kNoNoReplace, {{Call::kLinkat, EIO}}), 72, EIO,
     kStartTree, false},
    {"LinkEioOntoANameInUse", "a", "b", plus(kNoNoReplace, {{Call::kLinkat, EIO}}), 72, EIO,
     kStartTree},
    {"UnlinkFailsAndTheLinkIsTakenBack", "a", "new",
     plus(kNoNoReplace, {{Call::kUnlinkat, EIO, 1}}), 72, EIO, kStartTree},
    // The new name cannot be looked at after the link: the step goes on by a claim, which
    // finds the name taken, and the file is left under both names, as a kill there leaves it.
    {"LookingAtTheLinkFails", "a", "new", plus(kNoNoReplace, {{Call::kFstatat, EIO, 2}}), 58,
     EEXIST,
     [] {
       Tree tree = kStartTree;
       tree["new"] = "a";
       return tree;
     }()},
    // Another process moves the existing name away just after the link: the file has that
    // name and ours, so ours is taken back, and the step fails as for a missing file.
    {"ExistingMovedAfterTheLink", "a", "new", kNoNoReplace, 53, ENOENT, moved("a", "theirs"), true,
     [](SystemCallFaults& faults) {
       faults.before(Call::kFreshStatus, 1, [] { fs::rename("a", "theirs"); });
     }},
    // The two names do not show one file (sshfs): the link is taken back, and a claim made.
    {"LinkNotOneFileGoesOnByAClaim",
     "a",
     "new",
     kNoNoReplace,
     0,
     0,
     moved("a", "new"),
     true,
     [](SystemCallFaults& faults) {
       faults.before(Call::kFstatat, 2, [] {
         fs::remove("new");
         testing::write_file("new", "");
       });
     },
     {{Call::kMknodat, 1}, {Call::kRenameat, 1}}},
    // 3: claim the new name, then rename over the claim.
    {"ClaimMoves",
     "a",
     "new",
     kNoLinks,
     0,
     0,
     moved("a", "new"),
     true,
     {},
     {{Call::kMknodat, 1}, {Call::kRenameat, 1}, {Call::kOpenat, 0}}},
    {"ClaimRefusesANameInUse", "a", "b", kNoLinks, 58, EEXIST, kStartTree},
    {"ClaimWithoutTheLockIsRefused", "a", "new", kNoLinks, 70, 0, kStartTree, false},
    {"ClaimByAnExclusiveCreate",
     "a",
     "new",
     plus(kNoLinks, {{Call::kMknodat, EPERM}}),
     0,
     0,
     moved("a", "new"),
     true,
     {},
     {{Call::kOpenat, 1}, {Call::kRenameat, 1}}},
    {"ClaimNotToBeHad", "a", "new", plus(kNoLinks, {{Call::kMknodat, EINVAL}}), 51, EINVAL,
     kStartTree},
    {"ClaimFails", "a", "new", plus(kNoLinks, {{Call::kMknodat, ENOSPC}}), 58, ENOSPC, kStartTree},
    {"CreatedClaimFails", "a", "new",
     plus(kNoLinks, {{Call::kMknodat, EPERM}, {Call::kOpenat, EIO}}), 72, EIO, kStartTree},
    {"RenameOverTheClaimFails", "a", "new", plus(kNoLinks, {{Call::kRenameat, EIO}}), 72, EIO,
     kStartTree},
    // Another mount of the share writes into the claim between the claim and the rename over
    // it: the look right before the rename finds no claim, and their file stays.
    {"AClaimWrittenBeforeTheRenameStays",
     "a",
     "new",
     kNoLinks,
     58,
     EEXIST,
     [] {
       Tree tree = kStartTree;
       tree["new"] = "theirs";
       return tree;
     }(),
     true,
     [](SystemCallFaults& faults) {
       faults.before(Call::kFreshStatus, 1, [] {
         fs::permissions("new", fs::perms::owner_read | fs::perms::owner_write);
         testing::write_file("new", "theirs");
       });
     },
     {{Call::kRenameat, 0}}},
    // Someone else writes into the claim before the rename fails: it is no longer the empty
    // file that was made, so it is not taken back.
    {"AClaimWrittenMeanwhileStays", "a", "new", plus(kNoLinks, {{Call::kRenameat, EIO}}), 72, EIO,
     [] {
       Tree tree = kStartTree;
       tree["new"] = "theirs";
       return tree;
     }(),
     true,
     [](SystemCallFaults& faults) {
       faults.before(Call::kRenameat, 1, [] {
         fs::permissions("new", fs::perms::owner_read | fs::perms::owner_write);
         testing::write_file("new", "theirs");
       });
     }},
};

class RenameWay : public ::testing::TestWithParam<WayCase> {
 protected:
  RenameWay() : cwd_(dir_.path()) {
    fs::create_directory(dir_ / "sub");
    for (const auto& [name, contents] : kStartTree) {
      if (contents != "<dir>") dir_.write(name, contents);
    }
  }

  testing::TempDir dir_;
  testing::WorkingDirectory cwd_;
  SystemFileServices files_;
};

TEST_P(RenameWay, EndsAsAUserWouldFindIt) {
  const WayCase& c = GetParam();
  const std::vector<std::string_view> set = {"FILONE.TMP", c.existing, c.new_name};
  if (c.held) files_.hold_set(set);
  // What a run as root looks up first, done before the calls are counted.
  look_up_name(c.existing);
  look_up_name(c.new_name);

  std::optional<RunTimeError> failure;
  {
    SystemCallFaults faults;
    for (const Fault& fault : c.faults) faults.fail(fault.call, fault.error, fault.k);
    if (c.meanwhile) c.meanwhile(faults);
    try {
      files_.rename_file(c.existing, c.new_name);
    } catch (const RunTimeError& raised) {
      failure = raised;
    }
    for (const auto& [call, count] : c.calls) {
      EXPECT_EQ(faults.count(call), count) << testing::name_of(call);
    }
  }
  files_.close_all();

  EXPECT_EQ(failure ? code_number(failure->code) : 0u, c.code);
  EXPECT_EQ(failure ? failure->host_error : 0, c.host_error);
  EXPECT_EQ(tree_of(dir_.path()), c.after);
}

INSTANTIATE_TEST_SUITE_P(Ways, RenameWay, ::testing::ValuesIn(kWayCases), case_name);

// A chain of steps in one directory: the first learns which way holds there, and the later
// ones go straight to it, with no refused rename and no link tried and taken back. On a share
// every one of these calls is a round trip.
struct LearnedCase {
  const char* label;
  std::vector<Fault> faults;
  std::vector<std::pair<Call, int>> calls;  // how many of these the whole chain made
};

const LearnedCase kLearnedCases[] = {
    {"NoReplace", {}, {{Call::kRenameNoReplace, 3}, {Call::kLinkat, 0}}},
    {"Link",
     kNoNoReplace,
     {{Call::kRenameNoReplace, 1}, {Call::kLinkat, 3}, {Call::kUnlinkat, 3}, {Call::kMknodat, 0}}},
    {"Claim",
     kNoLinks,
     {{Call::kRenameNoReplace, 1},
      {Call::kLinkat, 1},
      {Call::kMknodat, 3},
      {Call::kRenameat, 3},
      {Call::kFstatat, 1}}},
    // rclone: the link's EIO once, then the claim every step.
    {"ClaimAfterAnEio",
     plus(kNoNoReplace, {{Call::kLinkat, EIO}}),
     {{Call::kRenameNoReplace, 1}, {Call::kLinkat, 1}, {Call::kMknodat, 3}, {Call::kRenameat, 3}}},
    // sshfs: the link works but cannot be vouched for, so it is taken back once.
    {"ClaimAfterALinkNotOneFile",
     kNoNoReplace,
     {{Call::kRenameNoReplace, 1}, {Call::kLinkat, 1}, {Call::kMknodat, 3}, {Call::kRenameat, 3}}},
};

class LearnedWay : public ::testing::TestWithParam<LearnedCase> {
 protected:
  LearnedWay() : cwd_(dir_.path()) {
    dir_.write("a", "a");
    dir_.write("b", "b");
  }
  testing::TempDir dir_;
  testing::WorkingDirectory cwd_;
  SystemFileServices files_;
};

TEST_P(LearnedWay, LaterStepsTakeIt) {
  const LearnedCase& c = GetParam();
  const std::vector<std::string_view> set = {"FILONE.TMP", "a", "b"};
  files_.hold_set(set);
  {
    SystemCallFaults faults;
    for (const Fault& fault : c.faults) faults.fail(fault.call, fault.error, fault.k);
    if (std::string_view(c.label) == "ClaimAfterALinkNotOneFile") {
      // What sshfs shows: the new name of a link as a file of its own.
      faults.before(Call::kFstatat, 2, [] {
        fs::remove("FILONE.TMP");
        testing::write_file("FILONE.TMP", "a");
      });
    }
    files_.rename_file("a", "FILONE.TMP");
    files_.rename_file("b", "a");
    files_.rename_file("FILONE.TMP", "b");
    for (const auto& [call, count] : c.calls) {
      EXPECT_EQ(faults.count(call), count) << testing::name_of(call);
    }
  }
  files_.close_all();
  EXPECT_EQ(tree_of(dir_.path()), (Tree{{"a", "b"}, {"b", "a"}}));
}

INSTANTIATE_TEST_SUITE_P(Ways, LearnedWay, ::testing::ValuesIn(kLearnedCases), case_name);

// A later step that goes straight to a learned way still fails as the first step would: a
// missing existing name is "file not found" whatever else is wrong, a directory is never moved.
struct LaterStepCase {
  const char* label;
  std::vector<Fault> faults;
  std::string existing;
  std::string new_name;
  unsigned code;
};

const LaterStepCase kLaterStepCases[] = {
    {"LinkWayExistingMissing", kNoNoReplace, "missing", "free", 53},
    {"LinkWayExistingMissingAndNewInUse", kNoNoReplace, "missing", "b", 53},
    {"LinkWayDirectory", kNoNoReplace, "sub", "free", 58},
    {"LinkWayNewInUse", kNoNoReplace, "b", "c", 58},
    {"ClaimWayExistingMissing", kNoLinks, "missing", "free", 53},
    {"ClaimWayExistingMissingAndNewInUse", kNoLinks, "missing", "b", 53},
    {"ClaimWayDirectory", kNoLinks, "sub", "free", 58},
    {"ClaimWayNewInUse", kNoLinks, "b", "c", 58},
};

class LaterStep : public ::testing::TestWithParam<LaterStepCase> {
 protected:
  LaterStep() : cwd_(dir_.path()) {
    fs::create_directory(dir_ / "sub");
    for (const char* name : {"a", "b", "c"}) dir_.write(name, name);
  }
  testing::TempDir dir_;
  testing::WorkingDirectory cwd_;
  SystemFileServices files_;
};

TEST_P(LaterStep, FailsAsTheFirst) {
  const LaterStepCase& c = GetParam();
  const std::vector<std::string_view> set = {"FILONE.TMP", "a", c.existing, c.new_name};
  files_.hold_set(set);
  std::optional<RunTimeError> failure;
  Tree before;
  {
    SystemCallFaults faults;
    for (const Fault& fault : c.faults) faults.fail(fault.call, fault.error, fault.k);
    files_.rename_file("a", "FILONE.TMP");
    before = tree_of(dir_.path());
    try {
      files_.rename_file(c.existing, c.new_name);
    } catch (const RunTimeError& raised) {
      failure = raised;
    }
    EXPECT_EQ(faults.count(Call::kRenameNoReplace), 1);
  }
  files_.close_all();
  EXPECT_EQ(failure ? code_number(failure->code) : 0u, c.code);
  EXPECT_EQ(tree_of(dir_.path()), before);
}

INSTANTIATE_TEST_SUITE_P(Ways, LaterStep, ::testing::ValuesIn(kLaterStepCases), case_name);

// The share lock, where steps claim their new names: made after the host's lock and removed
// before it goes; one that is there already is a held set (70), or, for merivol-recover once
// the user has been told, cleared; where it cannot be made, the set is held without it.
const std::string kShareLock(kShareLockName);

struct ShareLockCase {
  const char* label;
  void (*before)();  // what is there before the hold
  std::vector<Fault> faults;
  LeftShareLocks left;
  unsigned code;         // of the hold
  bool lock_while_held;  // the share lock is there while the set is held
  bool in_the_way;       // share_lock_in_the_way names it
  int cleared;           // how many the hold cleared
  bool lock_after;       // the share lock is there after the set is let go
};

void nothing_there() {}
void left_by_a_kill() { fs::create_directory(kShareLock); }
void a_file_of_that_name() { testing::write_file(kShareLock, "mine"); }

const ShareLockCase kShareLockCases[] = {
    {"MadeAndRemoved", nothing_there, {}, LeftShareLocks::kRefuse, 0, true, false, 0, false},
    {"HeldElsewhere", left_by_a_kill, {}, LeftShareLocks::kRefuse, 70, true, true, 0, true},
    {"LeftByAKillIsCleared", left_by_a_kill, {}, LeftShareLocks::kClear, 0, true, false, 1, false},
    {"NotADirectoryIsNeverCleared",
     a_file_of_that_name,
     {},
     LeftShareLocks::kClear,
     70,
     true,
     true,
     0,
     true},
    {"CannotBeMade",
     nothing_there,
     {{Call::kMkdirat, EPERM}},
     LeftShareLocks::kRefuse,
     0,
     false,
     false,
     0,
     false},
    // This mount still shows the lock another mount has just removed: a fresh look finds none,
    // and the lock is made at the next try.
    {"StaleViewOfARemovedLock",
     nothing_there,
     {{Call::kMkdirat, EEXIST, 1}},
     LeftShareLocks::kRefuse,
     0,
     true,
     false,
     0,
     false},
    {"NotAClaimingMount",
     nothing_there,
     {{Call::kOnClaimingShare, EIO}},
     LeftShareLocks::kRefuse,
     0,
     false,
     false,
     0,
     false},
};

class ShareLock : public ::testing::TestWithParam<ShareLockCase> {
 protected:
  ShareLock() : cwd_(dir_.path()) {}
  testing::TempDir dir_;
  testing::WorkingDirectory cwd_;
  SystemFileServices files_;
};

TEST_P(ShareLock, KeepsOtherViewsOutOrSaysWhy) {
  const ShareLockCase& c = GetParam();
  c.before();
  const std::vector<std::string_view> set = {"FILONE.TMP", "a", "b"};
  std::optional<RunTimeError> failure;
  std::vector<std::string> cleared;
  bool lock_while_held = false;
  {
    SystemCallFaults faults;
    faults.shared_views();
    for (const Fault& fault : c.faults) faults.fail(fault.call, fault.error, fault.k);
    try {
      if (c.left == LeftShareLocks::kClear) {
        cleared = files_.hold_set_clearing_share_locks(set);
      } else {
        files_.hold_set(set);
      }
    } catch (const RunTimeError& raised) {
      failure = raised;
    }
    lock_while_held = fs::exists(fs::symlink_status(kShareLock));
    files_.close_all();
  }
  EXPECT_EQ(failure ? code_number(failure->code) : 0u, c.code);
  if (failure) {
    EXPECT_EQ(failure->host_error, EEXIST);
  }
  EXPECT_EQ(lock_while_held, c.lock_while_held);
  EXPECT_EQ(files_.share_lock_in_the_way(), c.in_the_way ? kShareLock : "");
  EXPECT_EQ(cleared.size(), static_cast<std::size_t>(c.cleared));
  EXPECT_EQ(fs::exists(fs::symlink_status(kShareLock)), c.lock_after);
  if (c.before == a_file_of_that_name) {
    EXPECT_EQ(testing::read_file(kShareLock), "mine");
  }
}

INSTANTIATE_TEST_SUITE_P(Ways, ShareLock, ::testing::ValuesIn(kShareLockCases), case_name);

// A refused hold lets go of the host's lock too: another process can hold the set at once.
TEST(ShareLockRefused, LeavesNothingHeld) {
  testing::TempDir dir;
  testing::WorkingDirectory cwd(dir.path());
  left_by_a_kill();
  const std::vector<std::string_view> set = {"FILONE.TMP", "a"};
  SystemFileServices first;
  {
    SystemCallFaults faults;
    faults.shared_views();
    EXPECT_THROW(first.hold_set(set), RunTimeError);
  }
  SystemFileServices second;
  EXPECT_NO_THROW(second.hold_set(set));
  second.close_all();
}

// The set's lock and the flush, through the same table: a lock another process holds is 70, a
// file system that keeps no locks or has no flush for a directory is passed over, and a flush
// that fails is its code.
struct SetCase {
  const char* label;
  Fault fault;
  unsigned hold_code;
  unsigned flush_code;
  int host_error;
};

const SetCase kSetCases[] = {
    {"LockHeldElsewhere", {Call::kFlock, EWOULDBLOCK}, 70, 0, EWOULDBLOCK},
    {"NoLocksKept", {Call::kFlock, ENOLCK}, 0, 0, 0},
    {"NoFlushForADirectory", {Call::kFsync, EINVAL}, 0, 0, 0},
    {"FlushFails", {Call::kFsync, EIO}, 0, 72, EIO},
    {"FlushInterruptedIsMadeAgain", {Call::kFsync, EINTR, 1}, 0, 0, 0},
};

class SetWay : public ::testing::TestWithParam<SetCase> {
 protected:
  SetWay() : cwd_(dir_.path()) { fs::create_directory(dir_ / "sub"); }
  testing::TempDir dir_;
  testing::WorkingDirectory cwd_;
  SystemFileServices files_;
};

TEST_P(SetWay, LocksAndFlushesOrSaysWhy) {
  const SetCase& c = GetParam();
  const std::vector<std::string_view> set = {"FILONE.TMP", "a", "sub/b"};
  look_up_name("sub/b");
  SystemCallFaults faults;
  faults.fail(c.fault.call, c.fault.error, c.fault.k);
  std::optional<RunTimeError> failure;
  try {
    files_.hold_set(set);
  } catch (const RunTimeError& raised) {
    failure = raised;
  }
  EXPECT_EQ(failure ? code_number(failure->code) : 0u, c.hold_code);
  if (!failure) {
    try {
      files_.make_renames_durable(set);
    } catch (const RunTimeError& raised) {
      failure = raised;
    }
    EXPECT_EQ(failure ? code_number(failure->code) : 0u, c.flush_code);
  }
  EXPECT_EQ(failure ? failure->host_error : 0, c.host_error);
}

INSTANTIATE_TEST_SUITE_P(Ways, SetWay, ::testing::ValuesIn(kSetCases), case_name);

}  // namespace
}  // namespace merivol

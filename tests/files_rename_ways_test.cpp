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
    {"LinkFails", "a", "new", plus(kNoNoReplace, {{Call::kLinkat, EIO}}), 72, EIO, kStartTree},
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
       faults.before(Call::kFstatat, 3, [] { fs::rename("a", "theirs"); });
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

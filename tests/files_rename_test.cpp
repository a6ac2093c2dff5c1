/*
 * Renames files and directories inside a scratch directory and compares the whole tree before and
 * after. A refused rename must raise its code and leave the tree equal to kStartTree; a successful
 * one must move the one entry and lose or add nothing. The last test needs a second file system
 * and is skipped where /dev/shm is not one.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <string>

#include "errors/failure.h"
#include "files/system_file_services.h"
#include "support/case_names.h"
#include "support/failure_code.h"
#include "support/temp_dir.h"

namespace merivol {
namespace {

using namespace std::string_literals;
namespace fs = std::filesystem;

using testing::failure_code;

// Every entry under `dir` with its contents ("<dir>" for a directory).
std::map<std::string, std::string> tree_of(const fs::path& dir) {
  std::map<std::string, std::string> tree;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    // Paths relative to `dir` make the result comparable with kStartTree, wherever the scratch
    // directory lies.
    const std::string name = fs::relative(entry.path(), dir).string();
    tree[name] = entry.is_directory() ? "<dir>" : testing::read_file(entry.path());
  }
  return tree;
}

const std::map<std::string, std::string> kStartTree = {
    {"a", "a"}, {"b", "b"}, {".hidden", "h"}, {"sub", "<dir>"}, {"sub/c", "c"}};

// A current directory holding the entries of kStartTree.
class RenameTest : public ::testing::Test {
 protected:
  RenameTest() : cwd_(dir_.path()) {
    // The directory has to be there before "sub/c" is written; the loop then passes over the
    // "<dir>" entry.
    fs::create_directory(dir_ / "sub");
    for (const auto& [name, contents] : kStartTree) {
      if (contents != "<dir>") dir_.write(name, contents);
    }
  }

  testing::TempDir dir_;
  testing::WorkingDirectory cwd_;
  SystemFileServices files_;
};

struct RenameFailureCase {
  const char* label;
  std::string existing;
  std::string new_name;
  unsigned code;
};

// A missing directory is 53 on the existing side but 76 on the new side. Cut off at the NUL,
// "b\0x" would be "b", a name in use (58), and "a\0x" would be "a" and be moved; 64 shows that the
// full name is looked at.
const RenameFailureCase kRenameFailures[] = {
    {"NewNameExists", "a", "b", 58},
    {"NewNameIsADirectory", "a", "sub", 58},
    {"DirectoryOntoAFile", "sub", "a", 58},
    {"ExistingMissing", "missing", "new", 53},
    {"ExistingInMissingDirectory", "nodir/a", "new", 53},
    {"NewNameInMissingDirectory", "a", "nodir/a", 76},
    {"NewNameOf128Bytes", "a", std::string(128, 'n'), 64},
    {"ExistingNameOf128Bytes", std::string(128, 'a'), "new", 64},
    {"AsteriskInNewName", "a", "n*", 64},
    {"QuestionMarkInExistingName", "?", "new", 64},
    {"NulInNewName", "a", "b\0x"s, 64},
    {"NulInExistingName", "a\0x"s, "new", 64},
};

class RenameFailureTest : public RenameTest,
                          public ::testing::WithParamInterface<RenameFailureCase> {};

TEST_P(RenameFailureTest, RaisesCodeKeepsNames) {
  const RenameFailureCase& c = GetParam();
  EXPECT_EQ(failure_code([&] { files_.rename_file(c.existing, c.new_name); }), c.code);
  EXPECT_EQ(tree_of(dir_.path()), kStartTree);
}

INSTANTIATE_TEST_SUITE_P(Names, RenameFailureTest, ::testing::ValuesIn(kRenameFailures), case_name);

struct RenameCase {
  const char* label;
  std::string existing;
  std::string new_name;
  std::string moved_contents;
};

// Moving "sub" takes "sub/c" along as "moved/c", so the tree still has five entries.
const RenameCase kRenames[] = {
    {"PlainFile", "a", "new", "a"},
    {"HiddenFile", ".hidden", "shown", "h"},
    {"IntoAnotherDirectory", "a", "sub/a", "a"},
    {"OutOfADirectory", "sub/c", "c", "c"},
    {"NewNameOf127Bytes", "b", std::string(127, 'n'), "b"},
    {"Directory", "sub", "moved", "<dir>"},
};

class RenameSuccessTest : public RenameTest, public ::testing::WithParamInterface<RenameCase> {};

TEST_P(RenameSuccessTest, MovesTheFileAndNothingElse) {
  const RenameCase& c = GetParam();
  files_.rename_file(c.existing, c.new_name);
  const auto tree = tree_of(dir_.path());
  EXPECT_EQ(tree.count(c.existing), 0u);
  // An ASSERT, since at() below would throw if the new name were missing.
  ASSERT_EQ(tree.count(c.new_name), 1u);
  EXPECT_EQ(tree.at(c.new_name), c.moved_contents);
  EXPECT_EQ(tree.size(), kStartTree.size());
}

INSTANTIATE_TEST_SUITE_P(Names, RenameSuccessTest, ::testing::ValuesIn(kRenames), case_name);

TEST_F(RenameTest, ANewNameOnAnotherFileSystemRaisesAcrossDrives) {
  struct stat here {
  }, shm{};
  // Two different device numbers are what makes the rename cross file systems; with equal ones it
  // would simply succeed.
  if (stat(".", &here) != 0 || stat("/dev/shm", &shm) != 0 || here.st_dev == shm.st_dev) {
    GTEST_SKIP() << "/dev/shm is not a separate file system here";
  }
  // The process id keeps test processes running side by side from using the same name.
  const std::string target = "/dev/shm/merivol-rename-" + std::to_string(getpid());
  EXPECT_EQ(failure_code([&] { files_.rename_file("a", target); }), 74u);
  EXPECT_FALSE(fs::exists(target));
  // Does nothing when the rename was refused as expected; otherwise it clears the file out of the
  // shared directory.
  fs::remove(target);
  EXPECT_EQ(tree_of(dir_.path()), kStartTree);
}

}  // namespace
}  // namespace merivol

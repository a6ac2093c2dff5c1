// The lock on the directories of a set, with real directories: a second holder, in another
// thread as another process would be, is refused with 70 while the first holds any of them;
// spellings of one directory are one directory; a missing one is passed over.
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <string_view>
#include <vector>

#include "files/set_directories.h"
#include "support/failure_code.h"
#include "support/temp_dir.h"

namespace merivol {
namespace {

using testing::failure_code;

class SetDirectoriesTest : public ::testing::Test {
 protected:
  SetDirectoriesTest() : cwd_(dir_.path()) {
    std::filesystem::create_directory(dir_ / "sub");
    std::filesystem::create_directory(dir_ / "other");
  }

  // What holding `names` comes to in another thread, while this one holds what it holds.
  static unsigned held_elsewhere(std::vector<std::string_view> names) {
    return std::async(std::launch::async,
                      [names] {
                        SetDirectories second;
                        return failure_code([&] { second.hold(names); });
                      })
        .get();
  }

  testing::TempDir dir_;
  testing::WorkingDirectory cwd_;
};

TEST_F(SetDirectoriesTest, ASecondHolderIsRefusedUntilTheFirstLetsGo) {
  SetDirectories first;
  const std::vector<std::string_view> set = {"FILONE.TMP", "a", "sub/b"};
  ASSERT_EQ(failure_code([&] { first.hold(set); }), 0u);
  EXPECT_TRUE(first.holds_directory_of("FILONE.TMP"));
  EXPECT_TRUE(first.holds_directory_of("sub/b"));

  EXPECT_EQ(held_elsewhere(set), 70u);
  // Any one of the directories is enough: the other run may list the names its own way.
  EXPECT_EQ(held_elsewhere({"other/x", "./sub/c"}), 70u);
  EXPECT_EQ(held_elsewhere({"other/x"}), 0u);

  first.release();
  EXPECT_FALSE(first.holds_directory_of("sub/b"));
  EXPECT_EQ(held_elsewhere(set), 0u);
}

TEST_F(SetDirectoriesTest, SpellingsOfOneDirectoryAreHeldOnce) {
  SetDirectories set;
  const std::vector<std::string_view> names = {"sub/a", "./sub/b", "sub//c", "a", "./b"};
  ASSERT_EQ(failure_code([&] { set.hold(names); }), 0u);
  for (const std::string_view name : names) EXPECT_TRUE(set.holds_directory_of(name)) << name;
  // Flushed through what is held, each directory once.
  EXPECT_EQ(failure_code([&] { set.flush(names); }), 0u);
}

TEST_F(SetDirectoriesTest, AMissingDirectoryIsPassedOver) {
  SetDirectories set;
  const std::vector<std::string_view> names = {"a", "missing/b"};
  ASSERT_EQ(failure_code([&] { set.hold(names); }), 0u);
  EXPECT_TRUE(set.holds_directory_of("a"));
  EXPECT_FALSE(set.holds_directory_of("missing/b"));
  EXPECT_EQ(held_elsewhere({"missing/c"}), 0u);
}

}  // namespace
}  // namespace merivol

// The removals that put right a step cut off in the middle, on real files: each one removes
// only what it is meant for, checked at the moment of the removal, and nothing else.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "files/name_lookup.h"
#include "support/file_set.h"
#include "support/temp_dir.h"

namespace merivol {
namespace {

class NameRemovals : public ::testing::Test {
 protected:
  NameRemovals() : cwd_(dir_.path()) {
    dir_.write("a", "the same bytes");
    dir_.write("copy", "the same bytes");
    dir_.write("other", "other bytes, as long");
    dir_.write("longer", "the same bytes, and more");
    dir_.write("empty", "");
    std::filesystem::create_directory(dir_ / "dir");
  }

  testing::TempDir dir_;
  testing::WorkingDirectory cwd_;
};

TEST_F(NameRemovals, SameContentsAreTheSameBytes) {
  EXPECT_TRUE(same_contents("a", "copy"));
  EXPECT_TRUE(same_contents("a", "./a"));
  EXPECT_FALSE(same_contents("a", "other"));
  EXPECT_FALSE(same_contents("a", "longer"));
  EXPECT_FALSE(same_contents("a", "missing"));
  EXPECT_FALSE(same_contents("dir", "dir"));
}

TEST_F(NameRemovals, ACopyGoesOnlyWhileItHoldsTheSameBytes) {
  EXPECT_FALSE(remove_identical_copy("other", "a"));
  EXPECT_FALSE(remove_identical_copy("./a", "a"));  // one entry, spelt two ways
  EXPECT_FALSE(remove_identical_copy("missing", "a"));
  EXPECT_TRUE(remove_identical_copy("copy", "a"));
  EXPECT_FALSE(dir_.exists("copy"));
  EXPECT_EQ(dir_.read("a"), "the same bytes");
}

TEST_F(NameRemovals, AClaimGoesOnlyWhileItIsAnEmptyFile) {
  EXPECT_FALSE(remove_claim("a"));
  EXPECT_FALSE(remove_claim("dir"));
  EXPECT_FALSE(remove_claim("missing"));
  EXPECT_TRUE(look_up_name("empty").empty_file);
  EXPECT_FALSE(look_up_name("a").empty_file);
  EXPECT_TRUE(remove_claim("empty"));
  EXPECT_FALSE(dir_.exists("empty"));
  EXPECT_EQ(testing::files_in(dir_), (testing::FileSet{{"a", "the same bytes"},
                                                       {"copy", "the same bytes"},
                                                       {"longer", "the same bytes, and more"},
                                                       {"other", "other bytes, as long"}}));
}

// One entry, however it is spelt: the same value for "a" and "./a", another for each other entry,
// free names too; and the removals check it.
TEST_F(NameRemovals, OneEntryHoweverSpelt) {
  EXPECT_EQ(entry_identity("a"), entry_identity("./a"));
  EXPECT_EQ(entry_identity("a"), entry_identity("dir/../a"));
  EXPECT_NE(entry_identity("a"), entry_identity("copy"));
  EXPECT_NE(entry_identity("a"), entry_identity("dir/a"));
  EXPECT_EQ(entry_identity("missing"), entry_identity("./missing"));
  EXPECT_NE(entry_identity("missing"), entry_identity("other missing"));
  EXPECT_FALSE(entry_identity("a").empty());
  EXPECT_TRUE(one_entry("a", "./a"));
  EXPECT_FALSE(one_entry("a", "copy"));
}

// A file larger than 2 GiB, its blocks never written, is a file like any other: also where
// sizes and inode numbers would not fit 32 bits (the armhf build).
TEST_F(NameRemovals, AFileOfOverTwoGibibytesIsLookedUp) {
  std::filesystem::resize_file(dir_ / "other", std::uintmax_t{3} << 30);
  const NameLookup found = look_up_name("other");
  EXPECT_TRUE(found.file.has_value());
  EXPECT_FALSE(found.empty_file);
  EXPECT_FALSE(remove_claim("other"));
  EXPECT_TRUE(dir_.exists("other"));
}

}  // namespace
}  // namespace merivol

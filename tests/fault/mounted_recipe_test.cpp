// examples/timers/merivol-checked on the file systems users keep the files they rotate on,
// each made and mounted by the test (see fault/mounted_rotation_test.cpp): it tells a rotation,
// a run stopped part-way, and a rotation after which the kernel forgot the files, so that a
// FUSE driver that numbers its files itself (fusefat, exfat-fuse, sshfs, smbnetfs) gives them
// new inode numbers before the recipe looks again.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <iostream>
#include <memory>
#include <set>
#include <string>

#include "fault/fault_injection.h"
#include "support/mounted_file_system.h"
#include "support/recipe_script.h"

namespace merivol::testing {
namespace {

// What happens around the run.
enum class Around { kNothing, kSecondFileRemoved, kCachesDroppedAfterTheRun };

struct MountedRecipeCase {
  FileSystemKind kind;
  const char* what;
  Around around;
  std::set<int> statuses;  // the recipe's status, or the ones it may have
  bool rotated;
};

void PrintTo(const MountedRecipeCase& c, std::ostream* out) {
  *out << c.what << " on " << name_of(c.kind);
}

// fusefat can also give a renamed file a new time stamp, and then, once the kernel has
// forgotten the files, neither their numbers nor their times tell the rotation: 2, neither.
// Never 1: a rotation is never told as none.
std::set<int> statuses_after_forgetting(FileSystemKind kind) {
  if (kind == FileSystemKind::kFat32) return {0, 2};
  return {0};
}

std::vector<MountedRecipeCase> mounted_recipe_cases() {
  std::vector<MountedRecipeCase> cases;
  for (const FileSystemKind kind : kUserMounts) {
    cases.push_back({kind, "Rotated", Around::kNothing, {0}, true});
    cases.push_back({kind, "StoppedAtStepTwo", Around::kSecondFileRemoved, {2}, false});
    cases.push_back({kind, "RotatedThenForgotten", Around::kCachesDroppedAfterTheRun,
                     statuses_after_forgetting(kind), true});
  }
  return cases;
}

// The inode number the file system gives the name now.
std::string inode_of(const std::filesystem::path& name) {
  struct stat status {};
  if (::lstat(name.c_str(), &status) != 0) return "none";
  return std::to_string(status.st_ino);
}

class MountedRecipe : public StraceTestWithParam<MountedRecipeCase> {
 protected:
  void SetUp() override {
    mount_ = std::make_unique<MountedFileSystem>(GetParam().kind);
    if (!mount_->unavailable().empty()) GTEST_SKIP() << mount_->unavailable();
  }
  void TearDown() override { mount_.reset(); }

  std::unique_ptr<MountedFileSystem> mount_;
};

TEST_P(MountedRecipe, TellsTheEnd) {
  const MountedRecipeCase& c = GetParam();
  const RotationSet on_mount(RotationSet::slot_names(3), mount_->root());
  // Written long before the run, as a user's files are: a time stamp that a rename changes
  // cannot fall in the same second.
  for (int k = 1; k <= on_mount.size(); ++k) {
    std::filesystem::last_write_time(on_mount.dir() / on_mount.name(k),
                                     std::filesystem::file_time_type::clock::now() -
                                         std::chrono::hours(24 * 30) + std::chrono::seconds(k));
  }
  if (c.around == Around::kSecondFileRemoved) {
    std::filesystem::remove(on_mount.dir() / on_mount.name(2));
  }
  mount_->settle();
  const std::string inode_before = inode_of(on_mount.dir() / on_mount.name(2));
  TempDir bin;
  // The kernel forgets every file it can between the run and the recipe's second look.
  install_recipe_programs(bin, c.around == Around::kCachesDroppedAfterTheRun
                                   ? "\"$MERIVOL\" \"$@\"; status=$?\n"
                                     "sync; echo 2 >/proc/sys/vm/drop_caches\n"
                                     "exit $status\n"
                                   : "");
  ChildCommand command;
  command.program = "/bin/sh";
  command.arguments = {"-c", "exec merivol-checked"};
  command.working_directory = on_mount.dir().path();
  command.environment["PATH"] = bin.path().string() + ":/usr/bin:/bin";

  const ProgramRun run = run_without_terminal(command);

  ASSERT_TRUE(run.exit.exited) << describe(run.exit) << run.standard_error;
  EXPECT_TRUE(c.statuses.contains(run.exit.code)) << "status " << run.exit.code << "\n"
                                                  << run.standard_output << run.standard_error;
  if (c.rotated) {
    EXPECT_EQ(on_mount.now(), on_mount.rotated());
  } else {
    EXPECT_TRUE(on_mount.dir().exists("FILONE.TMP"));
  }
  // The file that was named 2 is named 1 now: whether its inode number followed it.
  if (c.around == Around::kCachesDroppedAfterTheRun) {
    const std::string inode_after = inode_of(on_mount.dir() / on_mount.name(1));
    std::cout << name_of(c.kind) << ": the inode number "
              << (inode_after == inode_before ? "followed the rename"
                                              : "changed once the kernel forgot the file")
              << "\n";
  }
}

INSTANTIATE_TEST_SUITE_P(UserMounts, MountedRecipe, ::testing::ValuesIn(mounted_recipe_cases()),
                         [](const auto& param_info) {
                           return std::string(name_of(param_info.param.kind)) + "_" +
                                  param_info.param.what;
                         });

}  // namespace
}  // namespace merivol::testing

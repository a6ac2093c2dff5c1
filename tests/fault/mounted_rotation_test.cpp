// The real program on the file systems users keep the files they rotate on, each made and
// mounted by the test: USB sticks (FAT32 through fusefat, exFAT through exfat-fuse), Windows
// disks (NTFS through ntfs-3g), network shares (sshfs to an sshd and smbnetfs to an smbd,
// both started by the test on 127.0.0.1), bindfs, and ext4 and tmpfs beside them as the file
// systems that have every call. None of the FUSE ones renames without replacing; FAT32,
// exFAT and SMB have no hard links either, and sshfs links but shows each name as a file of
// its own.
//
// Every case runs on a set of files made on that mount and settled there (on a disk image
// the image holds it and the driver nothing of its own), and looks only at what a user sees:
// the screen's last line and the files under their names.

#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <memory>
#include <set>

#include "fault/fault_injection.h"
#include "support/merivol_command.h"
#include "support/mounted_file_system.h"

namespace merivol::testing {
namespace {

// A test on a mount of its own, made before the test and unmounted after it, with every
// driver and server stopped; skipped, saying why, when the machine cannot make that mount.
template <typename Param>
class OnItsOwnMount : public StraceTestWithParam<Param> {
 protected:
  void SetUp() override {
    mount_ = std::make_unique<MountedFileSystem>(this->GetParam().kind);
    if (!mount_->unavailable().empty()) GTEST_SKIP() << mount_->unavailable();
  }
  void TearDown() override { mount_.reset(); }

  MountedFileSystem& mount() { return *mount_; }

  // The files of `files` as the copy of the disk shows them.
  FileSet on_the_copy(const Mount& copy, const RotationSet& files) {
    return files_under(in_copy(copy, mount(), files.dir().path()));
  }

 private:
  std::unique_ptr<MountedFileSystem> mount_;
};

std::string kind_name(FileSystemKind kind) { return std::string(name_of(kind)); }

// ---- One run on a set the user left in some state ---------------------------------------

struct RotationCase {
  const char* what;
  int n;
  // What the user did to the set before the run.
  void (*before)(const RotationSet&);
  // 0: the screen says "Successful"; otherwise the error line's code and chain step.
  int code;
  int failing_step;
  // The files after the run.
  FileSet (*after)(const RotationSet&);
};

void left_alone(const RotationSet&) {}
void second_file_removed(const RotationSet& files) {
  std::filesystem::remove(files.dir() / files.name(2));
}
constexpr const char* kLeftOver = "left over from another program\n";
void temporary_file_taken(const RotationSet& files) {
  files.dir().write(kTemporaryFile, kLeftOver);
}

FileSet rotated(const RotationSet& files) { return files.rotated(); }
FileSet as_after_step_1_without_the_second(const RotationSet& files) {
  FileSet expected = files.after_steps(1);
  expected.erase(files.name(2));
  return expected;
}
FileSet untouched_beside_the_taken_one(const RotationSet& files) {
  return with(files.untouched(), {{std::string(kTemporaryFile), kLeftOver}});
}

const RotationCase kRotationCases[] = {
    {"TwoFiles", 2, left_alone, 0, 0, rotated},
    {"ThreeFiles", 3, left_alone, 0, 0, rotated},
    {"TenFiles", 10, left_alone, 0, 0, rotated},
    // Step 1 moved the first file to FILONE.TMP; nothing else may be left behind.
    {"MissingSecondFile", 3, second_file_removed, 53, 2, as_after_step_1_without_the_second},
    // FILONE.TMP is someone else's file: it is neither replaced nor moved.
    {"TakenTemporaryFile", 3, temporary_file_taken, 58, 1, untouched_beside_the_taken_one},
};

struct MountedRotationCase {
  FileSystemKind kind;
  RotationCase run;
};

void PrintTo(const MountedRotationCase& c, std::ostream* out) {
  *out << c.run.what << " on " << name_of(c.kind);
}

std::vector<MountedRotationCase> mounted_rotation_cases() {
  std::vector<MountedRotationCase> cases;
  for (const FileSystemKind kind : kUserMounts) {
    for (const RotationCase& run : kRotationCases) cases.push_back({kind, run});
  }
  return cases;
}

using MountedRotation = OnItsOwnMount<MountedRotationCase>;

TEST_P(MountedRotation, EndsAsOnAnyDisk) {
  const RotationCase& c = GetParam().run;
  const RotationSet files(RotationSet::slot_names(c.n), mount().root());
  c.before(files);
  mount().settle();

  const ProgramRun run = run_without_terminal(merivol_command(files.dir()));

  EXPECT_TRUE(exited_normally(run)) << describe(run.exit) << "\n" << run.standard_error;
  if (c.code == 0) {
    EXPECT_TRUE(holds(run.standard_error, "Successful")) << run.standard_error;
  } else {
    EXPECT_EQ(last_line(run.standard_error), rename_error_line(c.code, {c.n, c.failing_step}));
  }
  EXPECT_EQ(files.now(), c.after(files));
}

INSTANTIATE_TEST_SUITE_P(UserMounts, MountedRotation, ::testing::ValuesIn(mounted_rotation_cases()),
                         [](const auto& param_info) {
                           return kind_name(param_info.param.kind) + "_" +
                                  param_info.param.run.what;
                         });

// ---- Runs started together --------------------------------------------------------------

struct OnMount {
  FileSystemKind kind;
};
void PrintTo(const OnMount& c, std::ostream* out) { *out << name_of(c.kind); }
std::string mount_name(const ::testing::TestParamInfo<OnMount>& info) {
  return kind_name(info.param.kind);
}
std::vector<OnMount> on_mounts(const std::vector<FileSystemKind>& kinds) {
  std::vector<OnMount> cases;
  for (const FileSystemKind kind : kinds) cases.push_back({kind});
  return cases;
}

constexpr int kListLength = 3;
constexpr int kRunsTogether = 4;
constexpr int kRounds = 25;

using MountedConcurrentRuns = OnItsOwnMount<OnMount>;

// A run that got past its first rename holds FILONE.TMP until its last one, so a run that
// collides with it fails at step 1 and changes nothing: 53 (the first name is away), 58
// (FILONE.TMP is taken) or 70 (another run holds the set's lock). After every round the
// contents are all there exactly once and stand rotated once per successful run so far.
TEST_P(MountedConcurrentRuns, EveryFileSurvivesExactlyOnce) {
  const RotationSet files(RotationSet::slot_names(kListLength), mount().root());
  mount().settle();
  const std::vector<ChildCommand> together(kRunsTogether, merivol_command(files.dir()));
  const std::set<std::string> collisions = {error_line(53, call_site::rename_step(kListLength, 1)),
                                            error_line(58, call_site::rename_step(kListLength, 1)),
                                            error_line(70, call_site::rename_step(kListLength, 1))};
  const std::multiset<std::string> every_content = contents_of(files.untouched());

  std::map<std::string, int> endings;
  int successful = 0;
  for (int round = 1; round <= kRounds; ++round) {
    for (const ProgramRun& run : run_together(together)) {
      const std::string ending = ending_of(run);
      ++endings[ending];
      if (ending == "Successful") ++successful;
      EXPECT_TRUE(ending == "Successful" || collisions.contains(ending))
          << "round " << round << ": " << ending;
    }
    const FileSet now = files.now();
    ASSERT_EQ(contents_of(now), every_content) << "round " << round;
    ASSERT_EQ(now, files.rotated_times(successful)) << "round " << round;
  }
  std::cout << kRunsTogether << " runs together x " << kRounds << " on " << name_of(mount().kind())
            << ":";
  for (const auto& [ending, count] : endings) std::cout << "\n  " << count << " x " << ending;
  std::cout << "\n";
  // Every round has a first run, which finds the set as the last round left it.
  EXPECT_GE(successful, kRounds);
}

INSTANTIATE_TEST_SUITE_P(UserMounts, MountedConcurrentRuns,
                         ::testing::ValuesIn(on_mounts(kUserMounts)), mount_name);

// ---- A copy of the disk the instant a run ends ------------------------------------------

// The drivers that write to their device: exfat-fuse holds the renames until a flush and
// ntfs-3g writes each one at once. (fusefat also writes each one at once; sshfs and smbnetfs
// pass no directory flush on to the server, which holds every rename at once.)
const std::vector<FileSystemKind> kDriversOfDevices = {FileSystemKind::kExfat,
                                                       FileSystemKind::kNtfs};

using MountedDiskCopy = OnItsOwnMount<OnMount>;

TEST_P(MountedDiskCopy, HoldsTheRotation) {
  const RotationSet files(RotationSet::slot_names(3), mount().root());
  mount().settle();

  const ProgramRun run = run_without_terminal(merivol_command(files.dir()));
  const Mount copy = mount().copy_of_the_disk();

  EXPECT_TRUE(holds(run.standard_error, "Successful")) << run.standard_error;
  EXPECT_EQ(files.now(), files.rotated());
  EXPECT_EQ(on_the_copy(copy, files), files.rotated());
}

INSTANTIATE_TEST_SUITE_P(UserMounts, MountedDiskCopy,
                         ::testing::ValuesIn(on_mounts(kDriversOfDevices)), mount_name);

// The proof above can tell on exFAT: without the flush the copy misses the rotation. One try
// in three that shows the old names is enough, should the driver write on its own meanwhile.
using MountedWithoutTheFlush = OnItsOwnMount<OnMount>;

TEST_P(MountedWithoutTheFlush, TheCopyHoldsTheOldNames) {
  for (int attempt = 1; attempt <= 3; ++attempt) {
    const RotationSet files(RotationSet::slot_names(3), mount().root());
    mount().settle();
    // strace answers every fsync with success without making it.
    const ProgramRun run =
        run_without_terminal(under_strace(files.dir(), {"-e", "inject=fsync:retval=0"}));
    const Mount copy = mount().copy_of_the_disk();
    ASSERT_TRUE(holds(run.standard_error, "Successful")) << run.standard_error;
    ASSERT_EQ(files.now(), files.rotated());
    if (on_the_copy(copy, files) == files.untouched()) return;
  }
  FAIL() << "three copies held the rotation that was never flushed: the copies do not show what "
            "a power loss leaves";
}

INSTANTIATE_TEST_SUITE_P(UserMounts, MountedWithoutTheFlush,
                         ::testing::ValuesIn(on_mounts({FileSystemKind::kExfat})), mount_name);

}  // namespace
}  // namespace merivol::testing

// The real program on file systems its users have, each made and mounted by the test: ext4,
// xfs and btrfs on disk images, tmpfs, overlayfs with the files in its lower layer, and the
// bindfs FUSE file system, which refuses the no-replace rename.
//
// What a power loss leaves is the disk image as it is at that instant: a copy of the image
// taken the moment a run ends, mounted on a loop device of its own (which replays the
// journal), shows it. The file systems are mounted so that they write nothing on their own for
// minutes: what the copy holds, the program had written.

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <memory>
#include <optional>

#include "fault/fault_injection.h"
#include "support/merivol_command.h"
#include "support/mounted_file_system.h"

namespace merivol::testing {
namespace {

// A test on a file system of its own, mounted before the test and unmounted after it; the
// test is skipped, saying why, when the machine cannot make that file system.
template <typename Param>
class OnItsOwnFileSystem : public StraceTestWithParam<Param> {
 protected:
  void SetUp() override {
    file_system_ = std::make_unique<MountedFileSystem>(this->GetParam().kind);
    if (!file_system_->unavailable().empty()) GTEST_SKIP() << file_system_->unavailable();
  }
  void TearDown() override { file_system_.reset(); }

  MountedFileSystem& file_system() { return *file_system_; }

  // N listed files on the file system, settled there as the state the run starts from.
  std::unique_ptr<RotationSet> settled_set(std::vector<std::string> names) {
    auto files = std::make_unique<RotationSet>(std::move(names), file_system().root());
    file_system().settle();
    return files;
  }

  // The files of `files` as the copy of the disk shows them.
  FileSet on_the_copy(const Mount& copy, const RotationSet& files) {
    return files_under(in_copy(copy, file_system(), files.dir().path()));
  }

 private:
  std::unique_ptr<MountedFileSystem> file_system_;
};

const std::vector<std::string> kThreeFiles = RotationSet::slot_names(3);

// ---- A copy of the disk taken the instant a run ends -----------------------------------

enum class Ending { kSuccessful, kFlushError, kEndedBySigterm };
enum class OnDisk { kTheRotation, kAStateOfTheChain };

struct DiskRun {
  const char* what;
  std::vector<std::string> listed;
  std::vector<std::string> strace_options;  // none: the program runs as it is
  Ending ending;
  OnDisk on_disk;
};

const DiskRun kDiskRuns[] = {
    {"Rotation", kThreeFiles, {}, Ending::kSuccessful, OnDisk::kTheRotation},
    {"ThreeDirectories",
     {"one/slot 1.txt", "two/slot 2.txt", "slot 3.txt"},
     {},
     Ending::kSuccessful,
     OnDisk::kTheRotation},
    {"TenFiles", RotationSet::slot_names(10), {}, Ending::kSuccessful, OnDisk::kTheRotation},
    // Held until the output after the flush: the flush is made, then the signal ends the run.
    {"SigtermAtTheFlush", kThreeFiles, inject("fsync", "signal=SIGTERM", 1),
     Ending::kEndedBySigterm, OnDisk::kTheRotation},
    // The disk may hold any state of the chain then, which the error line says.
    {"EioAtTheFlush", kThreeFiles, inject("fsync", "error=EIO", 1), Ending::kFlushError,
     OnDisk::kAStateOfTheChain},
};

struct DiskRunCase {
  FileSystemKind kind;
  DiskRun run;
};

std::vector<DiskRunCase> disk_run_cases() {
  std::vector<DiskRunCase> cases;
  for (const FileSystemKind kind : kDiskFileSystems) {
    for (const DiskRun& run : kDiskRuns) cases.push_back({kind, run});
  }
  return cases;
}

void PrintTo(const DiskRunCase& c, std::ostream* out) {
  *out << c.run.what << " on " << name_of(c.kind);
}

using DiskCopy = OnItsOwnFileSystem<DiskRunCase>;

TEST_P(DiskCopy, HoldsWhatTheRunSaid) {
  const DiskRun& c = GetParam().run;
  const auto files = settled_set(c.listed);

  const ProgramRun run =
      run_without_terminal(c.strace_options.empty() ? merivol_command(files->dir())
                                                    : under_strace(files->dir(), c.strace_options));
  const Mount copy = file_system().copy_of_the_disk();

  switch (c.ending) {
    case Ending::kSuccessful:
      EXPECT_TRUE(exited_normally(run)) << describe(run.exit) << "\n" << run.standard_error;
      EXPECT_TRUE(holds(run.standard_error, "Successful")) << run.standard_error;
      break;
    case Ending::kFlushError:
      EXPECT_TRUE(exited_normally(run)) << describe(run.exit) << "\n" << run.standard_error;
      EXPECT_EQ(last_line(run.standard_error), error_line(72, call_site::kMakeRenamesDurable));
      EXPECT_FALSE(holds(run.standard_error, "Successful")) << run.standard_error;
      break;
    case Ending::kEndedBySigterm:
      EXPECT_TRUE(killed_by(run, SIGTERM)) << describe(run.exit) << "\n" << run.standard_error;
      break;
  }
  EXPECT_EQ(files->now(), files->rotated());
  const FileSet on_disk = on_the_copy(copy, *files);
  if (c.on_disk == OnDisk::kTheRotation) {
    EXPECT_EQ(on_disk, files->rotated());
  } else {
    EXPECT_TRUE(files->as_some_step_left_them(on_disk)) << ::testing::PrintToString(on_disk);
  }
}

INSTANTIATE_TEST_SUITE_P(Disks, DiskCopy, ::testing::ValuesIn(disk_run_cases()),
                         [](const auto& param_info) {
                           return std::string(name_of(param_info.param.kind)) + "_" +
                                  param_info.param.run.what;
                         });

// The proof above can tell: without the flush the copy misses the rotation. The file system
// may still write the renames on its own at any moment (xfs every 30 s), so one try in three
// that shows the old names is enough.
struct OnKind {
  FileSystemKind kind;
};
void PrintTo(const OnKind& c, std::ostream* out) { *out << name_of(c.kind); }
std::string kind_name(const ::testing::TestParamInfo<OnKind>& info) {
  return std::string(name_of(info.param.kind));
}
std::vector<OnKind> on_kinds(const std::vector<FileSystemKind>& kinds) {
  std::vector<OnKind> cases;
  for (const FileSystemKind kind : kinds) cases.push_back({kind});
  return cases;
}

using WithoutTheFlush = OnItsOwnFileSystem<OnKind>;

TEST_P(WithoutTheFlush, TheCopyHoldsTheOldNames) {
  for (int attempt = 1; attempt <= 3; ++attempt) {
    const auto files = settled_set(kThreeFiles);
    // strace answers every fsync with success without making it.
    const ProgramRun run =
        run_without_terminal(under_strace(files->dir(), {"-e", "inject=fsync:retval=0"}));
    const Mount copy = file_system().copy_of_the_disk();
    ASSERT_TRUE(holds(run.standard_error, "Successful")) << run.standard_error;
    ASSERT_EQ(files->now(), files->rotated());
    if (on_the_copy(copy, *files) == files->untouched()) return;
  }
  FAIL() << "three copies held the rotation that was never flushed: the copies do not show what "
            "a power loss leaves";
}

INSTANTIATE_TEST_SUITE_P(Disks, WithoutTheFlush, ::testing::ValuesIn(on_kinds(kDiskFileSystems)),
                         kind_name);

// ---- A kill at each step, then a sync: the disk holds the state of the step before ------

struct KillCase {
  FileSystemKind kind;
  int step;  // of the chain of three files
};
void PrintTo(const KillCase& c, std::ostream* out) {
  *out << "kill at step " << c.step << " on " << name_of(c.kind);
}

std::vector<KillCase> kill_cases(const std::vector<FileSystemKind>& kinds) {
  std::vector<KillCase> cases;
  for (const FileSystemKind kind : kinds) {
    for (int step = 1; step <= 4; ++step) cases.push_back({kind, step});
  }
  return cases;
}
std::string kill_case_name(const ::testing::TestParamInfo<KillCase>& info) {
  return std::string(name_of(info.param.kind)) + "_Step" + std::to_string(info.param.step);
}

using KillAtAStep = OnItsOwnFileSystem<KillCase>;

TEST_P(KillAtAStep, LeavesTheStepBeforeOnDisk) {
  const KillCase at = GetParam();
  const auto files = settled_set(kThreeFiles);

  const ProgramRun run = run_without_terminal(
      under_strace(files->dir(), inject("renameat2", "signal=SIGKILL", at.step)));
  file_system().sync();
  const Mount copy = file_system().copy_of_the_disk();

  EXPECT_TRUE(killed_by(run, SIGKILL)) << describe(run.exit) << "\n" << run.standard_error;
  EXPECT_EQ(on_the_copy(copy, *files), files->after_steps(at.step - 1));
}

INSTANTIATE_TEST_SUITE_P(Disks, KillAtAStep, ::testing::ValuesIn(kill_cases(kDiskFileSystems)),
                         kill_case_name);

// ---- The same runs on every file system ------------------------------------------------

using EveryFileSystem = OnItsOwnFileSystem<OnKind>;

TEST_P(EveryFileSystem, RotatesEveryFile) {
  const auto files = settled_set(kThreeFiles);

  const ProgramRun run = run_without_terminal(merivol_command(files->dir()));

  EXPECT_TRUE(exited_normally(run)) << describe(run.exit) << "\n" << run.standard_error;
  EXPECT_TRUE(holds(run.standard_error, "Successful")) << run.standard_error;
  EXPECT_EQ(files->now(), files->rotated());
}

TEST_P(EveryFileSystem, StopsAtAMissingSecondFile) {
  const auto files = settled_set(kThreeFiles);
  std::filesystem::remove(files->dir() / files->name(2));

  const ProgramRun run = run_without_terminal(merivol_command(files->dir()));

  EXPECT_TRUE(exited_normally(run)) << describe(run.exit) << "\n" << run.standard_error;
  EXPECT_EQ(last_line(run.standard_error), rename_error_line(53, {3, 2}));
  FileSet expected = files->after_steps(1);
  expected.erase(files->name(2));
  EXPECT_EQ(files->now(), expected);
}

TEST_P(EveryFileSystem, LeavesAFirstFileOnAnotherOne) {
  const auto files = settled_set(kThreeFiles);
  const TempDir elsewhere;  // in the system's temporary directory: another mount
  const std::string first = (elsewhere / "first.txt").string();
  write_file(first, "the first file, elsewhere");
  const std::string config = "first elsewhere\r\n" + first + "\r\n" + files->name(2) + "\r\n";
  files->dir().write(kConfigFile, config);
  const FileSet before = files->now();

  const ProgramRun run = run_without_terminal(merivol_command(files->dir()));

  EXPECT_TRUE(exited_normally(run)) << describe(run.exit) << "\n" << run.standard_error;
  EXPECT_EQ(last_line(run.standard_error), rename_error_line(74, {2, 1}));
  EXPECT_EQ(files->now(), before);
  EXPECT_EQ(read_file(first), "the first file, elsewhere");
}

INSTANTIATE_TEST_SUITE_P(FileSystems, EveryFileSystem,
                         ::testing::ValuesIn(on_kinds(kEveryFileSystem)), kind_name);

// ---- bindfs refuses the no-replace rename: link, then unlink -----------------------------

using LinkAndUnlink = OnItsOwnFileSystem<KillCase>;

TEST_P(LinkAndUnlink, KillBetweenLeavesBothNames) {
  const KillCase at = GetParam();
  const auto files = settled_set(kThreeFiles);

  const ProgramRun run = run_without_terminal(
      under_strace(files->dir(), inject("unlinkat", "signal=SIGKILL", at.step)));

  EXPECT_TRUE(killed_by(run, SIGKILL)) << describe(run.exit) << "\n" << run.standard_error;
  EXPECT_EQ(files->now(), files->between_link_and_unlink(at.step));
}

INSTANTIATE_TEST_SUITE_P(Fuse, LinkAndUnlink,
                         ::testing::ValuesIn(kill_cases({FileSystemKind::kBindfs})),
                         kill_case_name);

}  // namespace
}  // namespace merivol::testing

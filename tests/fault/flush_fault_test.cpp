// After the last rename the program flushes every directory the chain changed. What the
// flush meets, injected by strace into the real program: a failure ends the run at its one
// call site with the code of the error line, the renames staying done; a directory that may
// not be read, or a file system without a flush for directories, is passed over.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "fault/fault_injection.h"
#include "support/case_names.h"

namespace merivol::testing {
namespace {

const std::vector<std::string> kFlatNames = RotationSet::slot_names(3);
const std::vector<std::string> kLastInSubdirectory = {"slot 1.txt", "slot 2.txt", "sub/slot 3.txt"};

struct FlushCase {
  const char* name;
  std::vector<std::string> listed;
  // strace's options: the fault and, with -P, the one path it is confined to.
  std::vector<std::string> strace_options;
  int code;  // of the error line at the flush's call site; 0 when the run succeeds
  // Or the fault of the set's open of the current directory.
  const char* at_the_sets_open = nullptr;
};

std::vector<std::string> on_path(std::string_view path, std::vector<std::string> fault) {
  fault.insert(fault.begin(), {"-P", std::string(path)});
  return fault;
}

// strace's fault `fault` at the open of the current directory for the set's lock and flush,
// the last open of "." for reading a directory. Which of the calls on that path it is, strace
// tells from a run beside: run as root, the walk that checks the path and the opens of
// MERIVOL.CFG relative to it come first.
std::vector<std::string> at_the_sets_open(std::string_view fault) {
  static const int index = [] {
    const RotationSet files(kFlatNames);
    const TempDir record;
    run_without_terminal(
        under_strace(files.dir(), {"-P", ".", "-e", "trace=openat"}, {}, record / "calls"));
    std::istringstream lines(read_file(record / "calls"));
    int calls = 0;
    int found = 0;
    for (std::string line; std::getline(lines, line);) {
      if (!holds(line, "openat(")) continue;
      ++calls;
      if (holds(line, "\".\", O_RDONLY|O_NOCTTY|O_CLOEXEC|O_DIRECTORY")) found = calls;
    }
    return found;
  }();
  return on_path(".", inject("openat", fault, index));
}

const FlushCase kFlushCases[] = {
    {"MediaFault", kFlatNames, inject("fsync", "error=EIO", 1), 72},
    {"MediaFaultOfTwoFiles", RotationSet::slot_names(2), inject("fsync", "error=EIO", 1), 72},
    {"MediaFaultOfTenFiles", RotationSet::slot_names(10), inject("fsync", "error=EIO", 1), 72},
    {"NoSpaceForTheWriteBack", kFlatNames, inject("fsync", "error=ENOSPC", 1), 75},
    {"ReadOnlyFileSystem", kFlatNames, inject("fsync", "error=EROFS", 1), 70},
    {"ServerGone", kFlatNames, inject("fsync", "error=ENOTCONN", 1), 71},
    // The subdirectory that holds the last name is flushed too, after the current one.
    {"MediaFaultInTheListedNamesDirectory", kLastInSubdirectory,
     on_path("sub", inject("fsync", "error=EIO", 1)), 72},
    // Passed over: nothing more can be done there.
    {"NoFlushForDirectories", kFlatNames, inject("fsync", "error=EINVAL", 1), 0},
    {"CurrentDirectoryUnreadable", kFlatNames, {}, 0, "error=EACCES"},
    {"ListedNamesDirectoryUnreadable", kLastInSubdirectory,
     on_path("sub", inject("openat", "error=EACCES", 1)), 0},
};

using FlushFault = StraceTestWithParam<FlushCase>;

TEST_P(FlushFault, KeepsNamesRotated) {
  const FlushCase& c = GetParam();
  const RotationSet files(c.listed);

  const ProgramRun run = run_without_terminal(under_strace(
      files.dir(), c.at_the_sets_open ? at_the_sets_open(c.at_the_sets_open) : c.strace_options));

  EXPECT_TRUE(exited_normally(run)) << describe(run.exit) << "\n" << run.standard_error;
  if (c.code == 0) {
    EXPECT_TRUE(holds(run.standard_error, "Successful")) << run.standard_error;
    EXPECT_FALSE(holds(run.standard_error, "at pgm-ctr:")) << run.standard_error;
  } else {
    EXPECT_EQ(last_line(run.standard_error), error_line(c.code, call_site::kMakeRenamesDurable));
    EXPECT_FALSE(holds(run.standard_error, "Successful")) << run.standard_error;
  }
  EXPECT_EQ(files.now(), files.rotated());
}

INSTANTIATE_TEST_SUITE_P(Flushes, FlushFault, ::testing::ValuesIn(kFlushCases), case_name);

// The directories are opened, and locked, before the first rename; the flush goes through the
// same descriptors. When none is left for one, the run stops before anything is renamed.
using DirectoryDescriptor = StraceTest;

TEST_F(DirectoryDescriptor, NoneLeftStopsTheRunBeforeStep1) {
  const RotationSet files(kFlatNames);

  const ProgramRun run =
      run_without_terminal(under_strace(files.dir(), at_the_sets_open("error=EMFILE")));

  EXPECT_TRUE(exited_normally(run)) << describe(run.exit) << "\n" << run.standard_error;
  EXPECT_EQ(last_line(run.standard_error), error_line(67, call_site::rename_step(3, 1)));
  EXPECT_EQ(files.now(), files.untouched());
}

// Without root's power over permissions: a user who may write into a listed name's directory
// but not read it. The renames into and out of it work, its flush cannot be made.
TEST(UnreadableDirectory, IsPassedOverAndTheRunSucceeds) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the program as nobody";
  const std::filesystem::path setpriv = "/usr/bin/setpriv";
  if (::access(setpriv.c_str(), X_OK) != 0) GTEST_SKIP() << "setpriv (util-linux) is missing";
  const RotationSet files(kLastInSubdirectory);
  const auto nobody = 65534u;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(files.dir().path())) {
    ASSERT_EQ(::lchown(entry.path().c_str(), nobody, nobody), 0) << entry.path();
  }
  ASSERT_EQ(::chown(files.dir().path().c_str(), nobody, nobody), 0);
  ChildCommand command;
  command.program = setpriv;
  command.arguments = {"--reuid=65534", "--regid=65534", "--clear-groups", "--", MERIVOL_BINARY};
  command.working_directory = files.dir().path();
  // Write and search only: names inside may change, the directory cannot be opened.
  ASSERT_EQ(::chmod((files.dir() / "sub").c_str(), 0300), 0);

  const ProgramRun run = run_without_terminal(command);

  ::chmod((files.dir() / "sub").c_str(), 0700);
  EXPECT_TRUE(exited_normally(run)) << describe(run.exit) << "\n" << run.standard_error;
  EXPECT_TRUE(holds(run.standard_error, "Successful")) << run.standard_error;
  EXPECT_EQ(files.now(), files.rotated());
}

}  // namespace
}  // namespace merivol::testing

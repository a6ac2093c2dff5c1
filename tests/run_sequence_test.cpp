// The configuration file as a user writes it, and what a run makes of it: the outcome on the
// screen, or the error line's two numbers, and the files left behind.
#include <errno.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <optional>
#include <string>
#include <vector>

#include "app/program_counters.h"
#include "support/case_names.h"
#include "support/file_set.h"
#include "support/printers.h"
#include "support/recorded_run.h"

namespace merivol {
namespace {

using testing::FileSet;
using testing::TempDir;

// Each row sets either outcome or error and leaves the other empty. The test compares both, so a
// run that reports the wrong kind of result fails as well.
struct ListCase {
  const char* name;
  std::string config;              // the bytes of list.cfg
  std::vector<std::string> files;  // files present before the run, each with its own contents
  std::optional<RunOutcome> outcome;
  std::optional<RunTimeError> error;
  // Left empty where no file may move; the directory must then match its state before the run
  // exactly.
  std::vector<std::string> rotated;  // the names that change hands, in list order
};

std::ostream& operator<<(std::ostream& out, const ListCase& c) { return out << c.name; }

// What the names designate after a complete rotation of `names`: each takes the contents
// of the one after it, the last takes the first's.
FileSet after_rotation(FileSet files, const std::vector<std::string>& names) {
  // front() and back() need at least one name, and an empty list stands for a run that renames
  // nothing.
  if (names.empty()) return files;
  // Saved first, because the loop overwrites this name in its first pass.
  const std::string first = files.at(names.front());
  // Going forward, each name is read before it is overwritten: for a, b, c, a takes b's old
  // contents and b takes c's. Writing k + 1 < size() avoids subtracting from an unsigned size.
  for (std::size_t k = 0; k + 1 < names.size(); ++k) files[names[k]] = files.at(names[k + 1]);
  files[names.back()] = first;
  return files;
}

using enum ErrorCode;
namespace site = call_site;

// A failure of the real files carries the system's own number for it; the program's own
// refusals carry none.
constexpr RunTimeError fails(ErrorCode code, ProgramCounter pc, HostError host = kNoHostError) {
  return {code, pc, host};
}

// One name more than a run rotates, so the case that uses it also shows that k keeps its own
// contents.
const std::vector<std::string> kEleven = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k"};

class ConfigurationFile : public ::testing::TestWithParam<ListCase> {};

TEST_P(ConfigurationFile, GivesOutcome) {
  const ListCase& c = GetParam();
  TempDir dir;
  dir.write("list.cfg", c.config);
  FileSet before = testing::make_files(dir, c.files);
  // Added by hand because the comparison at the end covers every file in the directory, the list
  // included.
  before["list.cfg"] = c.config;

  testing::WorkingDirectory cwd{dir.path()};
  const auto run = testing::run_with_real_files("list.cfg");

  // Holds for the failing rows too: an error does not keep the screen from being drawn.
  EXPECT_TRUE(run.screen_drawn);
  EXPECT_EQ(run.outcome, c.outcome);
  EXPECT_EQ(run.error, c.error);
  EXPECT_EQ(testing::files_in(dir), after_rotation(before, c.rotated));
}

const std::string kCrLf = "\r\n";

INSTANTIATE_TEST_SUITE_P(
    ListRules, ConfigurationFile,
    ::testing::Values(
        ListCase{"EmptyFile", "", {}, RunOutcome::too_few_files(), {}, {}},
        ListCase{"OnlyLineOne", "a\r\n", {"a"}, RunOutcome::too_few_files(), {}, {}},
        ListCase{"OneEntry", "header\r\na\r\n", {"a"}, RunOutcome::too_few_files(), {}, {}},
        ListCase{"LineThreeEmptyEndsTheList",
                 "header\r\na\r\n\r\nb\r\nc\r\n",
                 {"a", "b", "c"},
                 RunOutcome::too_few_files(),
                 {},
                 {}},
        ListCase{"TwoEntriesWithoutFinalLineEnd",
                 "header\r\na\r\nb",
                 {"a", "b"},
                 RunOutcome::rotated(2),
                 {},
                 {"a", "b"}},
        ListCase{"EmptyLineEndsTheListAfterThree",
                 "header\r\na\r\nb\r\nc\r\n\r\nd\r\n",
                 {"a", "b", "c", "d"},
                 RunOutcome::rotated(3),
                 {},
                 {"a", "b", "c"}},
        ListCase{"TwelveLinesRotateTen",
                 "header\r\na\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh\r\ni\r\nj\r\nk\r\n",
                 kEleven,
                 RunOutcome::rotated(10),
                 {},
                 {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}},
        ListCase{"LineFeedsAloneMakeOneLine",
                 "header\na\nb\n",
                 {"a", "b"},
                 RunOutcome::too_few_files(),
                 {},
                 {}},
        ListCase{"BlankLineIsAnEntry",
                 "header\r\na\r\n \r\n",
                 {"a", " "},
                 RunOutcome::rotated(2),
                 {},
                 {"a", " "}},
        ListCase{"EndOfFileMarkerEndsTheData",
                 "header\r\na\r\nb\r\n\x1A"
                 "c\r\n",
                 {"a", "b", "c"},
                 RunOutcome::rotated(2),
                 {},
                 {"a", "b"}},
        ListCase{"TrailingBlankIsPartOfTheName",
                 "header\r\na \r\nb\r\n",
                 {"a", "b"},
                 {},
                 fails(kFileNotFound, site::rename_step(2, 1), ENOENT),
                 {}},
        ListCase{"EmptyFirstEntryIsTriedAndFails",
                 "header\r\n\r\na\r\nb\r\n",
                 {"a", "b"},
                 {},
                 fails(kFileNotFound, site::rename_step(3, 1), ENOENT),
                 {}}),
    case_name);

// The default configuration file is looked for only when the command tail is empty.
TEST(DefaultConfigFile, MissingIsCreatedAndDeletedAgain) {
  TempDir dir;
  testing::WorkingDirectory cwd{dir.path()};
  const auto run = testing::run_with_real_files("");
  EXPECT_EQ(run.outcome, RunOutcome::no_config_file());
  EXPECT_FALSE(run.error);
  // An empty directory shows that the file created by the probe is gone again.
  EXPECT_TRUE(testing::files_in(dir).empty());
}

TEST(DefaultConfigFile, EmptyIsDeleted) {
  TempDir dir;
  dir.write("MERIVOL.CFG", "");
  testing::WorkingDirectory cwd{dir.path()};
  // A tail of blanks alone counts as empty, so this run also looks for the default file.
  EXPECT_EQ(testing::run_with_real_files("   ").outcome, RunOutcome::no_config_file());
  EXPECT_FALSE(dir.exists("MERIVOL.CFG"));
}

TEST(DefaultConfigFile, ReadOnlyEmptyCannotBeDeleted) {
  TempDir dir;
  dir.write("MERIVOL.CFG", "");
  // POSIX lets a read-only file be unlinked from a writable directory, so the refusal expected
  // here does not follow from the file's mode alone. The error belongs to the delete, which means
  // the open before it succeeded.
  std::filesystem::permissions(
      dir / "MERIVOL.CFG", std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
  testing::WorkingDirectory cwd{dir.path()};
  const auto run = testing::run_with_real_files("");
  EXPECT_EQ(run.error, fails(kAccessDenied, site::kProbeDelete));
  EXPECT_TRUE(dir.exists("MERIVOL.CFG"));
}

TEST(DefaultConfigFile, WithAListIsRotatedAndKept) {
  TempDir dir;
  dir.write("MERIVOL.CFG", "header\r\na\r\nb\r\n");
  const FileSet before = testing::make_files(dir, {"a", "b"});
  testing::WorkingDirectory cwd{dir.path()};
  EXPECT_EQ(testing::run_with_real_files("").outcome, RunOutcome::rotated(2));
  // The files are checked one by one because MERIVOL.CFG was written separately and not added to
  // `before`.
  EXPECT_EQ(dir.read("a"), before.at("b"));
  EXPECT_EQ(dir.read("b"), before.at("a"));
  EXPECT_EQ(dir.read("MERIVOL.CFG"), "header\r\na\r\nb\r\n");
}

// The name exists but cannot be opened as a file, so the run ends at the probe's open and never
// gets as far as the delete.
TEST(DefaultConfigFile, ADirectoryOfThatNameFailsTheProbe) {
  TempDir dir;
  std::filesystem::create_directory(dir / "MERIVOL.CFG");
  testing::WorkingDirectory cwd{dir.path()};
  const auto run = testing::run_with_real_files("");
  EXPECT_EQ(run.error, fails(kAccessDenied, site::kProbeOpen));
}

TEST(DefaultConfigFile, AnUnwritableDirectoryFailsTheProbe) {
  if (geteuid() == 0) GTEST_SKIP() << "root creates files in any directory";
  TempDir dir;
  std::filesystem::permissions(
      dir.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  testing::WorkingDirectory cwd{dir.path()};
  const auto run = testing::run_with_real_files("");
  EXPECT_EQ(run.error, fails(kAccessDenied, site::kProbeOpen, EACCES));
}

// A name in the command tail is opened as it is, without a probe.
struct TailCase {
  const char* name;
  std::string tail;
  std::optional<RunOutcome> outcome;
  std::optional<RunTimeError> error;
};

std::ostream& operator<<(std::ostream& out, const TailCase& c) { return out << c.name; }

class CommandTail : public ::testing::TestWithParam<TailCase> {};

TEST_P(CommandTail, NamesTheConfigurationFile) {
  // One directory serves all the rows: a list that rotates two files for the tails that reach it,
  // and a folder for the row that names a directory.
  const TailCase& c = GetParam();
  TempDir dir;
  dir.write("list.cfg", "header\r\na\r\nb\r\n");
  testing::make_files(dir, {"a", "b"});
  std::filesystem::create_directory(dir / "folder");
  testing::WorkingDirectory cwd{dir.path()};

  const auto run = testing::run_with_real_files(c.tail);
  EXPECT_EQ(run.outcome, c.outcome);
  EXPECT_EQ(run.error, c.error);
  // Had the run fallen back to the default name, the probe could have left this file behind.
  EXPECT_FALSE(dir.exists("MERIVOL.CFG"));
}

INSTANTIATE_TEST_SUITE_P(
    Names, CommandTail,
    ::testing::Values(
        TailCase{"Plain", "list.cfg", RunOutcome::rotated(2), {}},
        TailCase{"LeadingBlanksDropped", "    list.cfg", RunOutcome::rotated(2), {}},
        TailCase{
            "TrailingBlankKept", "list.cfg ", {}, fails(kFileNotFound, site::kOpenConfig, ENOENT)},
        TailCase{"CaseKept", "LIST.CFG", {}, fails(kFileNotFound, site::kOpenConfig, ENOENT)},
        TailCase{"Missing", "nothing.cfg", {}, fails(kFileNotFound, site::kOpenConfig, ENOENT)},
        TailCase{"MissingDirectory",
                 "nowhere/list.cfg",
                 {},
                 fails(kPathNotFound, site::kOpenConfig, ENOENT)},
        TailCase{"Directory", "folder", {}, fails(kAccessDenied, site::kOpenConfig)},
        TailCase{"Wildcard", "*.cfg", {}, fails(kBadFileName, site::kOpenConfig)},
        TailCase{"LongerThan127Bytes",
                 std::string(128, 'x'),
                 {},
                 fails(kBadFileName, site::kOpenConfig)},
        TailCase{"KeyboardDevice", "kybd:", {}, fails(kWrongDeviceUse, site::kAtEndBeforeLine1)},
        TailCase{"NullDevice", "NUL:x", {}, fails(kFileNotFound, site::kOpenConfig, ENOENT)},
        TailCase{"NullDeviceName", "NULL:", {}, fails(kWrongDeviceUse, site::kOpenConfig)}),
    case_name);

TEST(CommandTail, AFifoIsRefusedWithoutWaitingForAWriter) {
  TempDir dir;
  // An assertion that ends the test, since without the FIFO the run would only report a missing
  // file.
  ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
  testing::WorkingDirectory cwd{dir.path()};
  // A plain blocking open for reading waits until some process opens the FIFO for writing. Nothing
  // does so here, so a run that waited would hang the test instead of failing it.
  const auto run = testing::run_with_real_files("pipe");
  EXPECT_EQ(run.error, fails(kWrongDeviceUse, site::kOpenConfig));
}

}  // namespace
}  // namespace merivol

// The rename chain on real files: where every file's contents end up, and what a failure at
// each step leaves behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/program_counters.h"
#include "app/rename_chain.h"
#include "app/rotation.h"
#include "support/file_set.h"
#include "support/printers.h"
#include "support/recorded_run.h"

namespace merivol {
namespace {

using testing::FileSet;
using testing::TempDir;

std::vector<std::string> names_for(int n) {
  std::vector<std::string> names;
  for (int k = 1; k <= n; ++k) names.push_back("file" + std::to_string(k) + ".dat");
  return names;
}

// The first line is a header and not an entry, so the names start on line two, and each line ends
// in CR LF. For {"A", "B"} the result is "rotation list\r\nA\r\nB\r\n".
std::string config_for(const std::vector<std::string>& names) {
  std::string config = "rotation list\r\n";
  for (const auto& name : names) config += name + "\r\n";
  return config;
}

// A directory holding list.cfg and the listed files; the run works in it.
struct RotationSetup {
  explicit RotationSetup(const std::vector<std::string>& names)
      : before(testing::make_files(dir, names)) {
    dir.write("list.cfg", config_for(names));
    // Tests compare this snapshot with the whole directory, so the list itself has to be in it. A
    // test that rewrites list.cfg must update this entry as well before it compares.
    before["list.cfg"] = config_for(names);
  }
  testing::RecordedRun run() {
    // The listed names are relative, so the directory has to be current for as long as the run
    // lasts.
    testing::WorkingDirectory cwd{dir.path()};
    return testing::run_with_real_files("list.cfg");
  }
  // Must stay declared above `before`: members are initialised in declaration order, and the
  // initialiser of `before` creates its files in this directory.
  TempDir dir;
  FileSet before;
};

// The chain for two entries is A to the temporary name, B to A, then the temporary name to B.
TEST(Rotation, TwoFilesSwap) {
  RotationSetup setup{{"A", "B"}};
  EXPECT_EQ(setup.run().outcome, RunOutcome::rotated(2));
  EXPECT_EQ(setup.dir.read("A"), "B contents");
  EXPECT_EQ(setup.dir.read("B"), "A contents");
  EXPECT_FALSE(setup.dir.exists(std::string(chain::kTemporaryName)));
}

TEST(Rotation, TenFilesMoveOneStepAndTheFirstBecomesTheLast) {
  const auto names = names_for(10);
  RotationSetup setup{names};
  EXPECT_EQ(setup.run().outcome, RunOutcome::rotated(10));
  for (std::size_t k = 0; k < 9; ++k) {
    EXPECT_EQ(setup.dir.read(names[k]), setup.before.at(names[k + 1]));
  }
  EXPECT_EQ(setup.dir.read(names[9]), setup.before.at(names[0]));
  EXPECT_EQ(testing::files_in(setup.dir).size(), setup.before.size());
}

TEST(Rotation, NRunsBringEveryFileBack) {
  RotationSetup setup{{"A", "B", "C"}};
  // Each run moves the contents one name up the list. With A, B, C holding a, b, c the runs give
  // b, c, a, then c, a, b, then a, b, c again.
  for (int run = 0; run < 3; ++run) EXPECT_EQ(setup.run().outcome, RunOutcome::rotated(3));
  EXPECT_EQ(testing::files_in(setup.dir), setup.before);
}

// The chain is A to temporary, B to A, A (by now B's contents) to B, temporary to A. Both files
// end where they began, yet the outcome counts three entries, not two distinct names.
TEST(Rotation, AFileListedTwiceTakesPartTwice) {
  RotationSetup setup{{"A", "B"}};
  setup.dir.write("list.cfg", config_for({"A", "B", "A"}));
  EXPECT_EQ(setup.run().outcome, RunOutcome::rotated(3));
  EXPECT_EQ(setup.dir.read("A"), "A contents");
  EXPECT_EQ(setup.dir.read("B"), "B contents");
}

TEST(Rotation, AFirstFileInAnotherDirectoryPassesThroughTheCurrentOne) {
  RotationSetup setup{{"B"}};
  std::filesystem::create_directory(setup.dir / "sub");
  // The setup made only B. This text follows the same "name contents" pattern, so the checks below
  // read like those of a plain swap.
  setup.dir.write("sub/A", "A contents");
  setup.dir.write("list.cfg", config_for({"sub/A", "B"}));
  EXPECT_EQ(setup.run().outcome, RunOutcome::rotated(2));
  EXPECT_EQ(setup.dir.read("sub/A"), "B contents");
  EXPECT_EQ(setup.dir.read("B"), "A contents");
}

// A failure of the real files keeps the host's own number for it beside the code.
void expect_error(const testing::RecordedRun& run, ErrorCode code, ProgramCounter pc) {
  EXPECT_FALSE(run.outcome);
  ASSERT_TRUE(run.error);
  EXPECT_EQ((RunTimeError{run.error->code, run.error->program_counter}), (RunTimeError{code, pc}));
  EXPECT_NE(run.error->host_error, kNoHostError);
}

TEST(Rotation, ATemporaryFileLeftBehindStopsTheFirstStep) {
  RotationSetup setup{{"A", "B", "C"}};
  setup.dir.write(std::string(chain::kTemporaryName), "left by an earlier run");
  // Recording the leftover in the snapshot makes the final comparison demand that it keeps its old
  // contents, besides A, B and C staying in place.
  setup.before[std::string(chain::kTemporaryName)] = "left by an earlier run";
  expect_error(setup.run(), ErrorCode::kNewNameInUse, call_site::rename_step(3, 1));
  EXPECT_EQ(testing::files_in(setup.dir), setup.before);
}

TEST(Rotation, AFirstFileOnAnotherFileSystemStaysWhereItIs) {
  std::error_code error;
  const auto shm = std::filesystem::path("/dev/shm");
  // The overload with an error code returns false where the path cannot be examined, so such a
  // system skips the test instead of throwing.
  if (!std::filesystem::is_directory(shm, error)) GTEST_SKIP() << "no /dev/shm";
  TempDir scratch;  // a unique name in /dev/shm for the first file
  const auto first = shm / ("merivol-test-" + scratch.path().filename().string());
  testing::write_file(first, "A contents");
  RotationSetup setup{{"B"}};
  setup.dir.write("list.cfg", config_for({first.string(), "B"}));
  setup.before["list.cfg"] = config_for({first.string(), "B"});
  const auto run = setup.run();
  // Read after the run but before the removal below. The file lies outside both temporary
  // directories, so it is removed by hand, ahead of the checks.
  const std::string first_after = testing::read_file(first);
  std::filesystem::remove(first, error);
  expect_error(run, ErrorCode::kRenameAcrossDrives, call_site::rename_step(2, 1));
  EXPECT_EQ(first_after, "A contents");
  EXPECT_EQ(testing::files_in(setup.dir), setup.before);
}

// A missing file at step j of a chain of n: steps 1 to j-1 are done and stay done; the
// first file waits under the temporary name and exactly one listed name is free.
struct MissingFileCase {
  int n;
  int missing;  // the entry that names no file, 1 to n
};

// GoogleTest finds this by argument-dependent lookup and uses it to describe the parameter when a
// case fails.
void PrintTo(const MissingFileCase& c, std::ostream* out) {
  *out << "entry " << c.missing << " of " << c.n << " missing";
}

class RotationFailure : public ::testing::TestWithParam<MissingFileCase> {};

TEST_P(RotationFailure, LeavesTheNamesAsTheStepsBefore) {
  const auto [n, j] = GetParam();
  const auto names = names_for(n);
  // Ek, the k-th listed name.
  const auto entry = [&names](int k) -> const std::string& {
    return names[static_cast<std::size_t>(k - 1)];
  };
  RotationSetup setup{names};
  std::filesystem::remove(setup.dir / entry(j));

  expect_error(setup.run(), ErrorCode::kFileNotFound, call_site::rename_step(n, j));

  FileSet expected = setup.before;
  expected.erase(entry(j));
  if (j > 1) {
    expected[std::string(chain::kTemporaryName)] = setup.before.at(entry(1));
    for (int k = 1; k <= j - 2; ++k) expected[entry(k)] = setup.before.at(entry(k + 1));
    expected.erase(entry(j - 1));
  }
  EXPECT_EQ(testing::files_in(setup.dir), expected);
}

std::vector<MissingFileCase> every_missing_file() {
  std::vector<MissingFileCase> cases;
  // Two is the shortest list that rotates and ten the longest. Together with three they give 2 + 3
  // + 10 = 15 cases.
  for (int n : {2, 3, 10}) {
    for (int j = 1; j <= n; ++j) cases.push_back({n, j});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryStep, RotationFailure, ::testing::ValuesIn(every_missing_file()),
                         [](const auto& param_info) {
                           return "N" + std::to_string(param_info.param.n) + "Missing" +
                                  std::to_string(param_info.param.missing);
                         });

}  // namespace
}  // namespace merivol

// A file system without the no-replace rename: strace makes every renameat2 fail with
// EINVAL, so each rename falls back to link then unlink. Faults are injected there too.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <tuple>

#include "fault/fault_injection.h"
#include "support/case_names.h"

namespace merivol::testing {
namespace {

const std::vector<std::string> kNoReplaceRefused = {"-e", "inject=renameat2:error=EINVAL"};

std::vector<std::string> without_no_replace(std::vector<std::string> more = {}) {
  std::vector<std::string> options = kNoReplaceRefused;
  options.insert(options.end(), more.begin(), more.end());
  return options;
}

using FallbackRotation = StraceTestWithParam<int>;

TEST_P(FallbackRotation, StillRotatesEveryFile) {
  const RotationSet files(GetParam());

  const ProgramRun run = run_without_terminal(under_strace(files.dir(), without_no_replace()));

  EXPECT_TRUE(exited_normally(run)) << describe(run.exit);
  EXPECT_TRUE(holds(run.standard_error, "Successful")) << run.standard_error;
  EXPECT_EQ(files.now(), files.rotated());
}

INSTANTIATE_TEST_SUITE_P(Lengths, FallbackRotation, ::testing::Values(2, 3, 10),
                         [](const auto& param_info) {
                           return std::to_string(param_info.param) + "Files";
                         });

// Something already named FILONE.TMP: the first rename is refused and nothing is replaced,
// with and without the no-replace rename.
struct TakenName {
  const char* what;
  void (*make)(const std::filesystem::path& path);
};

void make_file(const std::filesystem::path& path) { write_file(path, "left by an earlier run"); }
void make_dangling_link(const std::filesystem::path& path) {
  std::filesystem::create_symlink("nowhere", path);
}
void make_empty_directory(const std::filesystem::path& path) {
  std::filesystem::create_directory(path);
}

const TakenName kTakenNames[] = {{"File", make_file},
                                 {"DanglingLink", make_dangling_link},
                                 {"EmptyDirectory", make_empty_directory}};

struct TakenCase {
  TakenName taken;
  bool no_replace_refused;
};

void PrintTo(const TakenCase& c, std::ostream* out) {
  *out << c.taken.what << (c.no_replace_refused ? " (link and unlink)" : " (renameat2)");
}

std::string describe_taken(const std::filesystem::path& path) {
  std::error_code error;
  const auto status = std::filesystem::symlink_status(path, error);
  if (std::filesystem::is_symlink(status))
    return "link to " + std::filesystem::read_symlink(path).string();
  if (std::filesystem::is_directory(status)) {
    return std::filesystem::is_empty(path) ? "empty directory" : "directory with entries";
  }
  if (std::filesystem::is_regular_file(status)) return "file: " + read_file(path);
  return "nothing";
}

using TemporaryNameTaken = StraceTestWithParam<TakenCase>;

TEST_P(TemporaryNameTaken, FirstRenameRefused) {
  const TakenCase c = GetParam();
  const RotationSet files(3);
  const std::filesystem::path temporary = files.dir() / kTemporaryFile;
  c.taken.make(temporary);
  const std::string taken_before = describe_taken(temporary);
  const FileSet before = files.now();

  const ProgramRun run = run_without_terminal(under_strace(
      files.dir(), c.no_replace_refused ? without_no_replace() : std::vector<std::string>{}));

  EXPECT_TRUE(exited_normally(run)) << describe(run.exit);
  EXPECT_EQ(last_line(run.standard_error), rename_error_line(58, {3, 1}));
  EXPECT_EQ(files.now(), before);
  EXPECT_EQ(describe_taken(temporary), taken_before);
}

std::vector<TakenCase> every_taken_case() {
  std::vector<TakenCase> cases;
  for (const TakenName& taken : kTakenNames) {
    cases.push_back({taken, false});
    cases.push_back({taken, true});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Kinds, TemporaryNameTaken, ::testing::ValuesIn(every_taken_case()),
                         [](const auto& param_info) {
                           return std::string(param_info.param.taken.what) +
                                  (param_info.param.no_replace_refused ? "_LinkAndUnlink"
                                                                       : "_Renameat2");
                         });

// What the names hold after a fault at `step`.
using NamesLeft = FileSet (*)(const RotationSet& files, int step);
FileSet as_before_the_step(const RotationSet& files, int step) {
  return files.after_steps(step - 1);
}
FileSet rotated(const RotationSet& files, int) { return files.rotated(); }
FileSet both_names_of_the_step(const RotationSet& files, int step) {
  return files.between_link_and_unlink(step);
}

// A fault in the link or the unlink of one step, and how the run ends: killed by the
// injected signal, or with the error line of `error_code`, or rotated when that is 0.
struct StepFault {
  const char* name;
  const char* call;
  const char* fault;  // strace's injection
  bool killed;
  int error_code;
  NamesLeft left;
};

const StepFault kStepFaults[] = {
    // link fails: nothing of the step is done.
    {"LinkError", "linkat", "error=EACCES", false, 58, as_before_the_step},
    // The old name cannot be removed: the new link is taken back, so the step changed nothing.
    {"UnlinkError", "unlinkat", "error=EBUSY", false, 70, as_before_the_step},
    // link() reports success, but the new name does not hold the file of the existing name
    // (here it names nothing): a link this file system cannot be trusted with. What the new
    // name holds is taken back, and the step goes on by a claim of the new name.
    {"LinkMadeNoName", "linkat", "retval=0", false, 0, rotated},
    {"KillBeforeLink", "linkat", "signal=SIGKILL", true, 0, as_before_the_step},
    // Between link and unlink the moving file has both names. Nothing is lost and nothing
    // else changes; this is the one state the fallback adds to those of the atomic rename.
    {"KillAfterLink", "unlinkat", "signal=SIGKILL", true, 0, both_names_of_the_step},
};

using FallbackStepFault = StraceTestWithParam<std::tuple<StepFault, ChainStep>>;

TEST_P(FallbackStepFault, EndAndNamesLeft) {
  const auto& [fault, at] = GetParam();
  const RotationSet files(at.n);

  const ProgramRun run = run_without_terminal(
      under_strace(files.dir(), without_no_replace(inject(fault.call, fault.fault, at.step))));

  if (fault.killed) {
    EXPECT_TRUE(killed_by(run, SIGKILL)) << describe(run.exit);
  } else {
    EXPECT_TRUE(exited_normally(run)) << describe(run.exit);
    if (fault.error_code != 0) {
      EXPECT_EQ(last_line(run.standard_error), rename_error_line(fault.error_code, at))
          << run.standard_error;
    } else {
      EXPECT_TRUE(holds(run.standard_error, "Successful")) << run.standard_error;
    }
  }
  EXPECT_EQ(files.now(), fault.left(files, at.step));
}

INSTANTIATE_TEST_SUITE_P(ChainSteps, FallbackStepFault,
                         ::testing::Combine(::testing::ValuesIn(kStepFaults),
                                            ::testing::ValuesIn(every_chain_step({2, 3, 5, 10}))),
                         [](const auto& param_info) {
                           return std::string(std::get<0>(param_info.param).name) + "_" +
                                  step_name(std::get<1>(param_info.param));
                         });

}  // namespace
}  // namespace merivol::testing

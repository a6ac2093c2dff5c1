// merivol-recover's printed commands pasted into the shells people use: for each awkward
// name, a real set cut short by a kill of merivol after its second step, the report run at an
// interactive sh (dash), bash and zsh on a real terminal, and the commands of each plan typed
// there as the screen shows them. Afterwards the names are as --finish or --undo leaves them;
// a plan whose names cannot be written shows no command and says why.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "fault/fault_injection.h"
#include "support/awkward_names.h"
#include "support/interactive_shell.h"
#include "support/offered_plan.h"

namespace merivol::testing {
namespace {

struct PastedCase {
  AwkwardName name;
  std::string shell;
};

void PrintTo(const PastedCase& c, std::ostream* out) { *out << c.name.label << " in " << c.shell; }

// Makes the files of `dir` exactly `files`.
void put_files(const TempDir& dir, const FileSet& files) {
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    std::filesystem::remove(entry.path());
  }
  write_files(dir, files);
}

// Wide enough that no line of a report wraps.
constexpr TerminalSize kWideTerminal = {.rows = 60, .columns = 400};

// The report run at the shell in `set`'s directory and read back from the screen; then the
// commands of `option`'s plan typed as they are shown. What the report offered.
OfferedPlan paste_plan(const std::string& shell_name, const RotationSet& set,
                       const std::string& option) {
  InteractiveShell shell(
      {.shell = shell_name, .working_directory = set.dir().path(), .size = kWideTerminal});
  EXPECT_TRUE(shell.run(shell_quoted(MERIVOL_RECOVER_BINARY))) << "no prompt after the report";
  const OfferedPlan plan = offered_plan(rows_of(shell.screen()), option);
  for (const std::string& command : plan.commands) {
    EXPECT_TRUE(shell.run(command)) << "no prompt after " << command;
  }
  return plan;
}

class PastedCommands : public StraceTestWithParam<PastedCase> {};

TEST_P(PastedCommands, LeaveTheNamesAsTheModeWould) {
  const AwkwardName& c = GetParam().name;
  const RotationSet killed(listed_around(c.name));
  // Killed at its third rename; a name no rename accepts stops it at its second with 64.
  const ProgramRun run =
      run_without_terminal(under_strace(killed.dir(), inject("renameat2", "signal=SIGKILL", 3)));
  ASSERT_TRUE(killed_by(run, SIGKILL) || !c.renamable) << describe(run.exit);
  const FileSet interrupted = killed.now();
  ASSERT_EQ(interrupted, killed.after_steps(c.renamable ? 2 : 1));

  struct Mode {
    std::string option;
    FileSet result;
    OfferedPlan::Kind offered;
  };
  const OfferedPlan::Kind written =
      c.written_for_posix_shells ? OfferedPlan::Kind::kCommands : OfferedPlan::Kind::kNotWritten;
  const Mode modes[] = {
      {"--finish", killed.rotated(), c.renamable ? written : OfferedPlan::Kind::kRefused},
      // Cut short after step 1, the undo moves FILONE.TMP back alone.
      {"--undo", killed.untouched(), c.renamable ? written : OfferedPlan::Kind::kCommands},
  };
  for (const Mode& mode : modes) {
    SCOPED_TRACE(mode.option);
    const RotationSet copy(listed_around(c.name));
    put_files(copy.dir(), interrupted);

    const OfferedPlan plan = paste_plan(GetParam().shell, copy, mode.option);

    ASSERT_EQ(std::string(kind_name(plan.kind)), kind_name(mode.offered)) << plan.line;
    if (plan.kind == OfferedPlan::Kind::kCommands) {
      EXPECT_FALSE(plan.commands.empty());
      EXPECT_EQ(copy.now(), mode.result);
    } else {
      EXPECT_EQ(copy.now(), interrupted);
    }
    if (plan.kind == OfferedPlan::Kind::kNotWritten) {
      EXPECT_TRUE(holds(plan.line, "cannot be written for sh, bash and zsh")) << plan.line;
      EXPECT_TRUE(holds(plan.line, "merivol-recover " + mode.option + " makes these renames"))
          << plan.line;
    }
  }
}

std::vector<PastedCase> every_pasted_case() {
  std::vector<PastedCase> cases;
  for (const std::string shell : {"dash", "bash", "zsh"}) {
    for (const AwkwardName& name : awkward_names()) cases.push_back({name, shell});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Shells, PastedCommands, ::testing::ValuesIn(every_pasted_case()),
                         [](const auto& info) {
                           std::string shell = info.param.shell;
                           shell[0] = static_cast<char>(shell[0] - 'a' + 'A');
                           return shell + "_" + info.param.name.label;
                         });

}  // namespace
}  // namespace merivol::testing

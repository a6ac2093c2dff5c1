// merivol-recover's printed commands pasted into the shells people use: for each awkward
// name, a real set cut short by a kill of merivol after its second step, the report run at an
// interactive sh (dash), bash and zsh on a real terminal, and the commands of each plan typed
// there as the screen shows them. Afterwards the names are as --finish or --undo leaves them;
// a plan whose names cannot be written shows no command and says why.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include <memory>

#include "fault/fault_injection.h"
#include "support/awkward_names.h"
#include "support/interactive_shell.h"
#include "support/mounted_file_system.h"
#include "support/offered_plan.h"
#include "support/pasted_plans.h"
#include "support/recover_command.h"

namespace merivol::testing {
namespace {

struct PastedCase {
  AwkwardName name;
  std::string shell;
};

void PrintTo(const PastedCase& c, std::ostream* out) { *out << c.name.label << " in " << c.shell; }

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
  ASSERT_TRUE(killed_at_the_third_rename(killed, c.renamable));
  const FileSet interrupted = killed.now();
  for (const PlanMode& mode : plan_modes(killed, c.renamable, c.written_for_posix_shells)) {
    SCOPED_TRACE(mode.option);
    const RotationSet copy(listed_around(c.name));
    put_files(copy.dir(), interrupted);
    const OfferedPlan plan = paste_plan(GetParam().shell, copy, mode.option);
    expect_pasted_plan_left(plan, mode, copy.now(), interrupted, "sh, bash and zsh");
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
                         [](const auto& param_info) {
                           std::string shell = param_info.param.shell;
                           shell[0] = static_cast<char>(shell[0] - 'a' + 'A');
                           return shell + "_" + param_info.param.name.label;
                         });

// --- On sshfs, a link a step had not taken back, removed by the pasted commands ------------

// sshfs links, but shows each name of a file as a file of its own: a run killed between the
// link of step 2 and its taking back leaves the moving file under both names, and both plans
// remove one of them with "cmp -s A B && rm A". For a name that begins with "-", "-" itself
// among them, each command does what it says in every shell.
struct RemovalCase {
  std::string label;
  std::string name;
  std::string shell;
};

void PrintTo(const RemovalCase& c, std::ostream* out) { *out << c.label << " in " << c.shell; }

class PastedRemovals : public StraceTestWithParam<RemovalCase> {
 protected:
  void SetUp() override {
    mount_ = std::make_unique<MountedFileSystem>(FileSystemKind::kSshfs);
    if (!mount_->unavailable().empty()) GTEST_SKIP() << mount_->unavailable();
  }
  void TearDown() override { mount_.reset(); }
  std::unique_ptr<MountedFileSystem> mount_;
};

TEST_P(PastedRemovals, LeaveTheNamesAsTheModeWould) {
  for (const std::string option : {"--finish", "--undo"}) {
    SCOPED_TRACE(option);
    // Step 1 links and takes its link back, which sshfs cannot vouch for; the later steps go
    // straight to a claim. So the name is listed first, and the kill is at that unlink.
    const RotationSet set({GetParam().name, "second", "last"}, mount_->root());
    ASSERT_TRUE(killed_by(
        run_without_terminal(under_strace(set.dir(), inject("unlinkat", "signal=SIGKILL", 1))),
        SIGKILL));
    ASSERT_EQ(set.now(), set.between_link_and_unlink(1));
    // The kill left the share lock; no other machine works on these names.
    run_without_terminal(recover_command(set.dir(), {"--clear-share-lock"}));

    const OfferedPlan plan = paste_plan(GetParam().shell, set, option);

    ASSERT_EQ(std::string(kind_name(plan.kind)), kind_name(OfferedPlan::Kind::kCommands))
        << plan.line;
    ASSERT_FALSE(plan.commands.empty());
    EXPECT_TRUE(plan.commands.front().starts_with("  cmp -s ")) << plan.commands.front();
    EXPECT_EQ(set.now(), option == "--finish" ? set.rotated() : set.untouched());
  }
}

std::vector<RemovalCase> every_removal_case() {
  std::vector<RemovalCase> cases;
  for (const std::string shell : {"dash", "bash", "zsh"}) {
    cases.push_back({"Dash", "-", shell});
    cases.push_back({"DashFirst", "-x", shell});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Sshfs, PastedRemovals, ::testing::ValuesIn(every_removal_case()),
                         [](const auto& param_info) {
                           std::string shell = param_info.param.shell;
                           shell[0] = static_cast<char>(shell[0] - 'a' + 'A');
                           return shell + "_" + param_info.param.label;
                         });

// --- The line-ending hint, typed as the report shows it ------------------------------------

// A list whose lines end in LF alone reads as one line, and the report says how to mend it.
// Typed at each shell, the hint's command mends a list whose name begins with "-"; for a name
// a terminal cannot show as it is, the hint writes no name that would be another file's.
struct HintCase {
  std::string label;
  std::string list_name;
  std::string typed;  // the list's name as typed at every shell
  bool written;       // whether the hint writes the command with the name
  std::string shell;
};

void PrintTo(const HintCase& c, std::ostream* out) { *out << c.label << " in " << c.shell; }

class PastedHint : public ::testing::TestWithParam<HintCase> {};

TEST_P(PastedHint, MendsTheListOrWritesNoName) {
  const HintCase& c = GetParam();
  const TempDir dir;
  dir.write(c.list_name, "list\nA\nB\n");
  InteractiveShell shell(
      {.shell = c.shell, .working_directory = dir.path(), .size = kWideTerminal});
  ASSERT_TRUE(shell.run(shell_quoted(MERIVOL_RECOVER_BINARY) + " -- " + c.typed));
  std::string hint;
  for (const std::string& row : rows_of(shell.screen())) {
    if (holds(row, "read as one line: ")) hint = row;
  }
  ASSERT_FALSE(hint.empty()) << shell.received();
  const std::string marker = "read as one line: ";
  const std::size_t from = hint.find(marker) + marker.size();
  const std::size_t to = hint.find(" ends each line in CR", from);
  ASSERT_NE(to, std::string::npos) << hint;
  const std::string command = hint.substr(from, to - from);
  EXPECT_FALSE(holds(hint, "$'")) << hint;
  if (!c.written) {
    EXPECT_EQ(command, "sed -i 's/\\r*$/\\r/' followed by the list's name") << hint;
    EXPECT_TRUE(holds(hint, "so it is not written here")) << hint;
    return;
  }
  for (int time = 1; time <= 2; ++time) ASSERT_TRUE(shell.run(command)) << command;
  EXPECT_EQ(read_file(dir / c.list_name), "list\r\nA\r\nB\r\n") << command;
}

std::vector<HintCase> every_hint_case() {
  std::vector<HintCase> cases;
  for (const std::string shell : {"dash", "bash", "zsh"}) {
    cases.push_back({"DashFirst", "-dash.cfg", "-dash.cfg", true, shell});
    cases.push_back({"Tab", "a\tb.cfg", "\"$(printf 'a\\tb.cfg')\"", false, shell});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Shells, PastedHint, ::testing::ValuesIn(every_hint_case()),
                         [](const auto& param_info) {
                           std::string shell = param_info.param.shell;
                           shell[0] = static_cast<char>(shell[0] - 'a' + 'A');
                           return shell + "_" + param_info.param.label;
                         });

}  // namespace
}  // namespace merivol::testing

// merivol-recover.exe's printed commands run by wine's cmd: for each awkward name, a real set
// cut short by a kill of merivol after its second step (the Linux build, on the same files:
// under wine the renames are made by wineserver, out of strace's reach in the program), the
// report read from the console of an interactive cmd and its commands typed there as shown,
// and the report's output saved as a batch file and run. Afterwards the names are as --finish
// or --undo leaves them; a plan whose names cmd would change shows no command and says why.
#include <gtest/gtest.h>
#include <signal.h>

#include <map>
#include <string>
#include <vector>

#include "fault/fault_injection.h"
#include "support/awkward_names.h"
#include "support/interactive_shell.h"
#include "support/offered_plan.h"
#include "support/pasted_plans.h"
#include "wine/wine_prefix.h"

namespace merivol::testing {
namespace {

std::filesystem::path recover_program() {
  return std::filesystem::path(MERIVOL_WINDOWS_PROGRAM).parent_path() / "merivol-recover.exe";
}

// A path of this machine as wine's drive Z: names it.
std::string on_drive_z(const std::filesystem::path& path) {
  std::string name = "Z:" + path.string();
  for (char& c : name) c = c == '/' ? '\\' : c;
  return name;
}

// The prefix's variables, and names of this machine's files read as UTF-8.
std::map<std::string, std::string> wine_environment() {
  std::map<std::string, std::string> variables = {{"LANG", "C.UTF-8"}};
  for (const auto& [name, value] : WinePrefix::environment()) {
    if (value) variables[name] = *value;
  }
  return variables;
}

ChildCommand in_wine(std::filesystem::path program, const TempDir& dir,
                     std::vector<std::string> arguments) {
  ChildCommand command;
  command.program = "/usr/bin/wine";
  command.arguments = {program.string()};
  command.arguments.insert(command.arguments.end(), arguments.begin(), arguments.end());
  command.working_directory = dir.path();
  for (const auto& [name, value] : wine_environment()) command.environment[name] = value;
  return command;
}

// The configuration file of a set as merivol.exe reads it: the names in the OEM code page.
std::string windows_config(const AwkwardName& c) {
  std::string config = "files under test\r\n";
  for (const std::string& name : listed_around(c.oem_name)) config += name + "\r\n";
  return config;
}

// Wide enough that no line of a report wraps.
constexpr TerminalSize kWideTerminal = {.rows = 60, .columns = 400};

// How long a command at cmd's prompt may take before it counts as stuck: wine starts a
// program in well under a second once its server runs.
constexpr std::chrono::seconds kCmdLimit{30};

// An interactive cmd in `dir`, on a terminal of `size`.
InteractiveShell::Options cmd_at(const TempDir& dir, TerminalSize size = kWideTerminal) {
  return {.shell = "cmd",
          .working_directory = dir.path(),
          .size = size,
          .environment = wine_environment()};
}

// Runs `lines` as a batch file (CR LF lines, kept in a directory of its own) with cmd in `dir`;
// with delayed expansion on when `delayed`.
ProgramRun run_batch_file(const TempDir& dir, const std::vector<std::string>& lines, bool delayed) {
  const TempDir elsewhere;
  std::string batch;
  for (const std::string& line : lines) batch += line + "\r\n";
  elsewhere.write("plan.bat", batch);
  std::vector<std::string> arguments = {"/c", on_drive_z(elsewhere / "plan.bat")};
  if (delayed) arguments.insert(arguments.begin(), "/V:ON");
  return run_without_terminal(in_wine("cmd", dir, arguments));
}

// At an interactive cmd in `dir`: the report, read back from the console, and the commands of
// `option`'s plan typed as they are shown.
OfferedPlan paste_at_the_prompt(const TempDir& dir, const std::string& option) {
  InteractiveShell cmd(cmd_at(dir));
  std::string report = "\"";
  report.append(on_drive_z(recover_program())).append("\"");
  EXPECT_TRUE(cmd.run(report, kCmdLimit)) << "no prompt after the report";
  const OfferedPlan plan = offered_plan(rows_of(cmd.screen()), option);
  for (const std::string& command : plan.commands) {
    EXPECT_TRUE(cmd.run(command, kCmdLimit)) << "no prompt after " << command;
  }
  return plan;
}

// The report's output as it comes (the code page's bytes), the commands of `option`'s plan
// saved as a batch file and run by cmd in `dir`, with delayed expansion on when `delayed`.
OfferedPlan run_as_a_batch_file(const TempDir& dir, const std::string& option, bool delayed) {
  const ProgramRun report = run_without_terminal(in_wine(recover_program(), dir, {}));
  EXPECT_EQ(describe(report.exit), "exit code 1") << report.standard_error;
  const OfferedPlan plan = offered_plan(lines_of(report.standard_output), option);
  if (plan.commands.empty()) return plan;
  const ProgramRun run = run_batch_file(dir, plan.commands, delayed);
  EXPECT_EQ(describe(run.exit), "exit code 0") << run.standard_output << run.standard_error;
  return plan;
}

// How the commands reach cmd.
enum class Way { kPrompt, kBatchFile, kBatchFileDelayed };

const char* way_name(Way way) {
  switch (way) {
    case Way::kBatchFile:
      return "in a batch file";
    case Way::kBatchFileDelayed:
      return "in a batch file under cmd /V:ON";
    case Way::kPrompt:
      break;
  }
  return "at the prompt";
}

class CmdCommands : public StraceTestWithParam<AwkwardName> {};

TEST_P(CmdCommands, LeaveTheNamesAsTheModeWould) {
  const AwkwardName& c = GetParam();
  const RotationSet killed(listed_around(c.name));
  ASSERT_TRUE(killed_at_the_third_rename(killed, c.renamable));
  const FileSet config = {{"MERIVOL.CFG", windows_config(c)}};
  const FileSet interrupted = with(killed.now(), config);
  for (const PlanMode& mode : plan_modes(killed, c.renamable, c.written_for_cmd, config)) {
    for (const Way way : {Way::kPrompt, Way::kBatchFile, Way::kBatchFileDelayed}) {
      SCOPED_TRACE(mode.option + " " + way_name(way));
      const TempDir copy;
      put_files(copy, interrupted);
      const OfferedPlan plan =
          way == Way::kPrompt
              ? paste_at_the_prompt(copy, mode.option)
              : run_as_a_batch_file(copy, mode.option, way == Way::kBatchFileDelayed);
      for (const std::string& command : plan.commands) {
        EXPECT_TRUE(command.starts_with("  move /-Y \"")) << command;
      }
      expect_pasted_plan_left(plan, mode, files_in(copy), interrupted, "cmd");
    }
  }
}

// In double quotes, as cmd takes a name with blanks.
std::string quoted(const std::string& text) {
  std::string result = "\"";
  result += text;
  result += '"';
  return result;
}

std::vector<AwkwardName> names_on_windows() {
  std::vector<AwkwardName> names;
  for (const AwkwardName& name : awkward_names()) {
    if (name.on_windows) names.push_back(name);
  }
  return names;
}

INSTANTIATE_TEST_SUITE_P(Cmd, CmdCommands, ::testing::ValuesIn(names_on_windows()),
                         [](const auto& param_info) {
                           return std::string(param_info.param.label);
                         });

// --- What cmd changes inside double quotes, which the report therefore never writes -------

struct QuotedNameCase {
  const char* label;
  std::string name;
  Way way;
  bool moved;  // whether move /-Y "NAME" "moved" moved the file
};

void PrintTo(const QuotedNameCase& c, std::ostream* out) {
  *out << c.label << " " << way_name(c.way);
}

// A variable between percent signs is replaced at the prompt and in a batch file; a batch file
// drops a lone percent sign and halves a double one, which the prompt keeps; with delayed
// expansion on, a variable between exclamation marks is replaced too. No spelling of such a
// name suits both the prompt and a batch file.
const QuotedNameCase kQuotedNames[] = {
    {"Variable", "x%OS%y", Way::kPrompt, false},
    {"Variable", "x%OS%y", Way::kBatchFile, false},
    {"LonePercent", "100%", Way::kPrompt, true},
    {"LonePercent", "100%", Way::kBatchFile, false},
    {"DoublePercent", "a%%b", Way::kPrompt, true},
    {"DoublePercent", "a%%b", Way::kBatchFile, false},
    {"DelayedVariable", "a!OS!b", Way::kBatchFile, true},
    {"DelayedVariable", "a!OS!b", Way::kBatchFileDelayed, false},
    // What the report does write: carets, ampersands and parentheses stand as they are.
    {"Specials", "c^d&(x)", Way::kPrompt, true},
    {"Specials", "c^d&(x)", Way::kBatchFile, true},
    {"Specials", "c^d&(x)", Way::kBatchFileDelayed, true},
};

class CmdInDoubleQuotes : public ::testing::TestWithParam<QuotedNameCase> {};

TEST_P(CmdInDoubleQuotes, MovesTheNamedFileOrAnother) {
  const QuotedNameCase& c = GetParam();
  const TempDir dir;
  dir.write(c.name, "contents");
  const std::string command = "move /-Y \"" + c.name + "\" \"moved\"";

  if (c.way == Way::kPrompt) {
    InteractiveShell cmd(cmd_at(dir));
    ASSERT_TRUE(cmd.run(command, kCmdLimit));
  } else {
    run_batch_file(dir, {command}, c.way == Way::kBatchFileDelayed);
  }

  const FileSet after = c.moved ? FileSet{{"moved", "contents"}} : FileSet{{c.name, "contents"}};
  EXPECT_EQ(files_in(dir), after);
}

std::string quoted_name_case_name(const ::testing::TestParamInfo<QuotedNameCase>& info) {
  const char* const ways[] = {"AtThePrompt", "InABatchFile", "InABatchFileDelayed"};
  return std::string(info.param.label) + "_" + ways[static_cast<int>(info.param.way)];
}

INSTANTIATE_TEST_SUITE_P(Names, CmdInDoubleQuotes, ::testing::ValuesIn(kQuotedNames),
                         quoted_name_case_name);

// --- move /-Y and a plain move onto a name in use ---------------------------------------

struct MoveCase {
  const char* label;
  const char* move;  // the command, before its two names
  bool batch;        // run from a batch file started at the prompt
  bool asks;         // asks before it replaces; answered No, it replaces nothing
};

void PrintTo(const MoveCase& c, std::ostream* out) { *out << c.label; }

const MoveCase kMoves[] = {
    {"AsksWithMinusYAtThePrompt", "move /-Y", false, true},
    {"AsksWithMinusYInABatchFile", "move /-Y", true, true},
    {"AsksPlainAtThePrompt", "move", false, true},
    {"ReplacesPlainInABatchFile", "move", true, false},
};

class CmdMove : public ::testing::TestWithParam<MoveCase> {};

TEST_P(CmdMove, OntoANameInUse) {
  const MoveCase& c = GetParam();
  const TempDir dir;
  write_files(dir, {{"a", "first"}, {"b", "second"}});
  const std::string command = std::string(c.move) + " \"a\" \"b\"";
  const TempDir elsewhere;
  elsewhere.write("move.bat", "@echo off\r\n" + command + "\r\necho level %errorlevel%\r\n");
  InteractiveShell cmd(cmd_at(dir, {}));

  const std::string typed = c.batch ? quoted(on_drive_z(elsewhere / "move.bat")) : command;
  if (c.asks) {
    cmd.type(typed + "\r");
    ASSERT_TRUE(cmd.wait_until([](const ScreenSnapshot& screen) {
      return screen_holds(screen, "Overwrite");
    })) << "no question";
    ASSERT_TRUE(cmd.run("N", kCmdLimit));
    EXPECT_EQ(files_in(dir), (FileSet{{"a", "first"}, {"b", "second"}}));
    // Answered No, the batch file goes on to its next line, as if the move had been made.
    if (c.batch) {
      EXPECT_TRUE(cmd.wait_until(
          [](const ScreenSnapshot& screen) { return screen_holds(screen, "level 0"); }));
    }
  } else {
    ASSERT_TRUE(cmd.run(typed, kCmdLimit));
    EXPECT_EQ(files_in(dir), (FileSet{{"b", "first"}}));
  }
}

INSTANTIATE_TEST_SUITE_P(Moves, CmdMove, ::testing::ValuesIn(kMoves), [](const auto& param_info) {
  return std::string(param_info.param.label);
});

}  // namespace
}  // namespace merivol::testing

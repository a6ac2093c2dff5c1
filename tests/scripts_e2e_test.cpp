// The recipe of "In scripts and timers": examples/timers/merivol-checked run as cron, a
// systemd service or a user at a terminal would run it, on every end of a run of merivol.
// Its exit status says how the run left the names (0 rotated, 1 not rotated, 2 stopped
// part-way, 3 not run); the screen and its own line go to standard output after a rotation,
// to standard error otherwise.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fault/fault_injection.h"
#include "support/case_names.h"
#include "support/file_set.h"
#include "support/pty_terminal.h"
#include "support/recipe_script.h"
#include "support/run_program.h"
#include "support/status_picture.h"
#include "support/temp_dir.h"

namespace merivol::testing {
namespace {

namespace fs = std::filesystem;

enum class Attached { kNoTerminal, kTerminal };

// How the recipe is started: once, as cron and systemd start it, or again when it fails, as a
// careful caller would: a rotation told as a failure is then made twice.
enum class Invocation { kOnce, kAgainOnFailure };

struct RecipeCase {
  std::string name;
  FileSet files;
  int status;               // of the recipe
  std::string screen_line;  // a line of merivol's screen that the recipe passes on, or ""
  std::string recipe_line;  // the recipe's own last line
  bool on_standard_error;   // where both go
  FileSet after;            // the files once it has ended
  Attached attached = Attached::kNoTerminal;
  std::map<std::string, std::optional<std::string>> environment = {};
  // strace's options for the first run of merivol: an error, a signal or a kill injected.
  std::vector<std::string> fault = {};
  // A signal to the recipe's whole process group once step 1 of the chain is done, as a
  // closed terminal or a stop of the service sends it (step 2 waits half a second for it);
  // on a terminal, the key typed then (Ctrl+C).
  int job_signal = 0;
  std::string typed_key = "";
  Invocation invocation = Invocation::kOnce;
  bool without_merivol_recover = false;
};

const std::string kThreeNames = config_file({"monday.txt", "tuesday.txt", "wednesday.txt"});
const FileSet kThreeFiles = {{"MERIVOL.CFG", kThreeNames},
                             {"monday.txt", "Ann"},
                             {"tuesday.txt", "Bob"},
                             {"wednesday.txt", "Cy"}};
const FileSet kRotated = {{"MERIVOL.CFG", kThreeNames},
                          {"monday.txt", "Bob"},
                          {"tuesday.txt", "Cy"},
                          {"wednesday.txt", "Ann"}};
const FileSet kAfterStepOne = {{"MERIVOL.CFG", kThreeNames},
                               {"FILONE.TMP", "Ann"},
                               {"tuesday.txt", "Bob"},
                               {"wednesday.txt", "Cy"}};
const FileSet kAfterStepTwo = {{"MERIVOL.CFG", kThreeNames},
                               {"FILONE.TMP", "Ann"},
                               {"monday.txt", "Bob"},
                               {"wednesday.txt", "Cy"}};
const FileSet kFirstMissing = {
    {"MERIVOL.CFG", kThreeNames}, {"tuesday.txt", "Bob"}, {"wednesday.txt", "Cy"}};
const FileSet kSecondMissing = {
    {"MERIVOL.CFG", kThreeNames}, {"monday.txt", "Ann"}, {"wednesday.txt", "Cy"}};
const FileSet kSecondMissingAfterStepOne = {
    {"MERIVOL.CFG", kThreeNames}, {"FILONE.TMP", "Ann"}, {"wednesday.txt", "Cy"}};
const FileSet kOneName = {{"MERIVOL.CFG", config_file({"monday.txt"})}, {"monday.txt", "Ann"}};

// Names that a shell would split, expand or take for an option, or that a terminal does not
// show as they are (a tab, a byte that is not UTF-8), read back from merivol-recover --list.
const std::string kAwkwardNames =
    config_file({"it's a.txt", "-n", "$HOME [x]", "tab\there", "caf\xE9"});
const FileSet kAwkwardFiles = {
    {"MERIVOL.CFG", kAwkwardNames}, {"it's a.txt", "1"},   {"-n", "22"},
    {"$HOME [x]", "333"},           {"tab\there", "4444"}, {"caf\xE9", "55555"}};
const FileSet kAwkwardRotated = {
    {"MERIVOL.CFG", kAwkwardNames}, {"it's a.txt", "22"},   {"-n", "333"},
    {"$HOME [x]", "4444"},          {"tab\there", "55555"}, {"caf\xE9", "1"}};
const FileSet kLineFeedInAName = {
    {"MERIVOL.CFG", config_file({"a\nb", "c"})}, {"a\nb", "A"}, {"c", "C"}};

// A name listed twice takes part in two renames: A, B, A leaves every file where it was, and
// A, B, C, A swaps B and C, which is neither as before nor a rotation.
const FileSet kListedTwiceApart = {
    {"MERIVOL.CFG", config_file({"A", "B", "A"})}, {"A", "a"}, {"B", "b"}};
const FileSet kListedTwiceAtTheEnds = {
    {"MERIVOL.CFG", config_file({"A", "B", "C", "A"})}, {"A", "a"}, {"B", "b"}, {"C", "c"}};
const FileSet kListedTwiceAtTheEndsAfter = {
    {"MERIVOL.CFG", config_file({"A", "B", "C", "A"})}, {"A", "a"}, {"B", "c"}, {"C", "b"}};

// What cron gives a job: no terminal, no TERM, no locale.
const std::map<std::string, std::optional<std::string>> kCronEnvironment = {{"TERM", std::nullopt},
                                                                            {"LANG", std::nullopt}};

const std::string kRotatedRow = "           ██████│     Completion: Successful         │██████";
const std::string kBlankCountRow = "           ══════╡Files to Rotate:                    ╞══════";
const std::string kRotatedLine = "merivol-checked: rotated";
const std::string kNotRotatedLine = "merivol-checked: not rotated";
const std::string kStoppedLine = "merivol-checked: stopped part-way: run merivol-recover";
const std::string kNotRunLine = "merivol-checked: cannot list the names; merivol was not run";

std::vector<std::string> signal_at_step_two(const std::string& signal) {
  return inject("renameat2", "signal=" + signal, 2);
}

// Step 2 waits, so that a signal sent once step 1 is done comes during the chain.
const std::vector<std::string> kStepTwoWaits = inject("renameat2", "delay_enter=500000", 2);

std::vector<RecipeCase> recipe_cases() {
  std::vector<RecipeCase> cases = {
      {.name = "RotatedWithoutTerminal",
       .files = kThreeFiles,
       .status = 0,
       .screen_line = kRotatedRow,
       .recipe_line = kRotatedLine,
       .on_standard_error = false,
       .after = kRotated},
      {.name = "RotatedInCronsEnvironment",
       .files = kThreeFiles,
       .status = 0,
       .screen_line = "           ######|     Completion: Successful         |######",
       .recipe_line = kRotatedLine,
       .on_standard_error = false,
       .after = kRotated,
       .environment = kCronEnvironment},
      {.name = "RotatedOnATerminal",
       .files = kThreeFiles,
       .status = 0,
       .screen_line = kRotatedRow,
       .recipe_line = kRotatedLine,
       .on_standard_error = false,
       .after = kRotated,
       .attached = Attached::kTerminal},
      {.name = "AwkwardNamesRotated",
       .files = kAwkwardFiles,
       .status = 0,
       .screen_line = kRotatedRow,
       .recipe_line = kRotatedLine,
       .on_standard_error = false,
       .after = kAwkwardRotated},
      // The first listed file is missing: step 1 fails and nothing moves.
      {.name = "ErrorLineAtStepOne",
       .files = kFirstMissing,
       .status = 1,
       .screen_line = "Error 53 at pgm-ctr: 1726",
       .recipe_line = kNotRotatedLine,
       .on_standard_error = true,
       .after = kFirstMissing},
      // The second is missing: step 1 is done, step 2 fails, FILONE.TMP is left.
      {.name = "ErrorLineAtALaterStepWithoutTerminal",
       .files = kSecondMissing,
       .status = 2,
       .screen_line = "Error 53 at pgm-ctr: 1746",
       .recipe_line = kStoppedLine,
       .on_standard_error = true,
       .after = kSecondMissingAfterStepOne},
      {.name = "ErrorLineAtALaterStepInCronsEnvironment",
       .files = kSecondMissing,
       .status = 2,
       .screen_line = "Error 53 at pgm-ctr: 1746",
       .recipe_line = kStoppedLine,
       .on_standard_error = true,
       .after = kSecondMissingAfterStepOne,
       .environment = kCronEnvironment},
      {.name = "ErrorLineAtALaterStepOnATerminal",
       .files = kSecondMissing,
       .status = 2,
       .screen_line = "Error 53 at pgm-ctr: 1746",
       .recipe_line = kStoppedLine,
       .on_standard_error = true,
       .after = kSecondMissingAfterStepOne,
       .attached = Attached::kTerminal},
      // An earlier run was cut short: this one fails at step 1, and the set still needs
      // recovering.
      {.name = "LeftBehindByAnEarlierRun",
       .files = kAfterStepTwo,
       .status = 2,
       .screen_line = "Error 58 at pgm-ctr: 1726",
       .recipe_line = kStoppedLine,
       .on_standard_error = true,
       .after = kAfterStepTwo},
      {.name = "OnlyOneFile",
       .files = kOneName,
       .status = 1,
       .screen_line = "           ══════╡  Error Message: ONLY 1 FILE!!      ╞══════",
       .recipe_line = kNotRotatedLine,
       .on_standard_error = true,
       .after = kOneName},
      {.name = "NoConfigFile",
       .files = {},
       .status = 1,
       .screen_line = "           ══════╡  Error Message: NO CONFIG FILE!!   ╞══════",
       .recipe_line = kNotRotatedLine,
       .on_standard_error = true,
       .after = {}},
      {.name = "NameListedTwiceApart",
       .files = kListedTwiceApart,
       .status = 1,
       .screen_line = kRotatedRow,
       .recipe_line = kNotRotatedLine,
       .on_standard_error = true,
       .after = kListedTwiceApart},
      {.name = "NameListedTwiceAtTheEnds",
       .files = kListedTwiceAtTheEnds,
       .status = 2,
       .screen_line = kRotatedRow,
       .recipe_line = kStoppedLine,
       .on_standard_error = true,
       .after = kListedTwiceAtTheEndsAfter},
      // Killed at step 2: nothing can hold SIGKILL.
      {.name = "KilledAtAStep",
       .files = kThreeFiles,
       .status = 2,
       .screen_line = "",
       .recipe_line = kStoppedLine,
       .on_standard_error = true,
       .after = kAfterStepOne,
       .fault = signal_at_step_two("SIGKILL")},
      // The names cannot be listed one a line, so nothing is run that could not be told.
      {.name = "LineFeedInAName",
       .files = kLineFeedInAName,
       .status = 3,
       .screen_line = "",
       .recipe_line = kNotRunLine,
       .on_standard_error = true,
       .after = kLineFeedInAName},
      {.name = "WithoutMerivolRecover",
       .files = kThreeFiles,
       .status = 3,
       .screen_line = "",
       .recipe_line = kNotRunLine,
       .on_standard_error = true,
       .after = kThreeFiles,
       .without_merivol_recover = true},
      // Retried on failure after a held signal: the run that rotated is told as one.
      {.name = "HeldSignalThenRetriedOnFailure",
       .files = kThreeFiles,
       .status = 0,
       .screen_line = kBlankCountRow,
       .recipe_line = kRotatedLine,
       .on_standard_error = false,
       .after = kRotated,
       .fault = signal_at_step_two("SIGTERM"),
       .invocation = Invocation::kAgainOnFailure},
      // Ctrl+C typed at the terminal reaches the whole job, the recipe's shell too; strace
      // shows on the terminal when step 1 is done.
      {.name = "CtrlCTypedDuringTheChain",
       .files = kThreeFiles,
       .status = 0,
       .screen_line = kBlankCountRow,
       .recipe_line = kRotatedLine,
       .on_standard_error = false,
       .after = kRotated,
       .attached = Attached::kTerminal,
       .fault = {"-o", "/dev/tty", "-e", "trace=renameat2", "-e",
                 "inject=renameat2:delay_enter=500000:when=2"},
       .typed_key = "\x03"},
  };
  // A signal that merivol holds, sent to merivol alone and to the recipe's whole job: the
  // chain finishes, the fields stay blank, and the names are rotated.
  for (const auto& [name, number] : std::vector<std::pair<std::string, int>>{
           {"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGQUIT", SIGQUIT}}) {
    cases.push_back({.name = "HeldToMerivol_" + name,
                     .files = kThreeFiles,
                     .status = 0,
                     .screen_line = kBlankCountRow,
                     .recipe_line = kRotatedLine,
                     .on_standard_error = false,
                     .after = kRotated,
                     .fault = signal_at_step_two(name)});
    cases.push_back({.name = "HeldToTheJob_" + name,
                     .files = kThreeFiles,
                     .status = 0,
                     .screen_line = kBlankCountRow,
                     .recipe_line = kRotatedLine,
                     .on_standard_error = false,
                     .after = kRotated,
                     .fault = kStepTwoWaits,
                     .job_signal = number});
  }
  return cases;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool has_line(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::string last_line_of(const std::vector<std::string>& lines) {
  for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
    if (!line->empty()) return *line;
  }
  return "";
}

// The programs where the recipe finds them on PATH, as installed; merivol is strace around the
// program for a fault in its first run (a mark in `bin` tells the first run from a later one).
void install_programs(const TempDir& bin, const RecipeCase& c) {
  std::string merivol_script;
  if (!c.fault.empty()) {
    std::string strace = strace_program().string() + " -f -qq";
    if (std::find(c.fault.begin(), c.fault.end(), "-o") == c.fault.end()) {
      strace += " -o /dev/null";
    }
    for (const std::string& option : c.fault) strace += " '" + option + "'";
    const std::string mark = (bin / "first-run-done").string();
    merivol_script = "[ -e '" + mark + "' ] && exec \"$MERIVOL\" \"$@\"\n" + ": >'" + mark + "'\n" +
                     "exec " + strace + " -- \"$MERIVOL\" \"$@\"\n";
  }
  install_recipe_programs(bin, merivol_script, !c.without_merivol_recover);
}

// The shell that starts the recipe writes its process id, which is its process group's too,
// to `pid_file`.
ChildCommand recipe_command(const RecipeCase& c, const TempDir& dir, const TempDir& bin,
                            const fs::path& pid_file) {
  ChildCommand command;
  command.program = "/bin/sh";
  const std::string start = "echo $$ >'" + pid_file.string() + "'; ";
  command.arguments = {"-c", c.invocation == Invocation::kOnce
                                 ? start + "exec merivol-checked"
                                 : start + "merivol-checked || merivol-checked"};
  command.working_directory = dir.path();
  command.environment = c.environment;
  command.environment["PATH"] = bin.path().string() + ":/usr/bin:/bin";
  return command;
}

// Once step 1 is done, the signal to the process group whose id the shell wrote.
void signal_the_job_after_step_one(const TempDir& dir, const fs::path& pid_file, int number) {
  for (int tries = 0; tries < 2000 && !dir.exists("FILONE.TMP"); ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(dir.exists("FILONE.TMP")) << "the run never made step 1";
  const pid_t group = std::stoi(read_file(pid_file));
  ASSERT_EQ(::kill(-group, number), 0);
}

class Recipe : public StraceTestWithParam<RecipeCase> {};

TEST_P(Recipe, TellsTheEnd) {
  const RecipeCase& c = GetParam();
  TempDir dir;
  write_files(dir, c.files);
  TempDir bin;
  install_programs(bin, c);
  const fs::path pid_file = bin / "pid";
  const ChildCommand command = recipe_command(c, dir, bin, pid_file);

  if (c.attached == Attached::kNoTerminal) {
    auto running = std::async(std::launch::async, [&] { return run_without_terminal(command); });
    if (c.job_signal != 0) signal_the_job_after_step_one(dir, pid_file, c.job_signal);
    const ProgramRun run = running.get();
    ASSERT_TRUE(run.exit.exited) << describe(run.exit) << run.standard_error;
    EXPECT_EQ(run.exit.code, c.status) << run.standard_output << run.standard_error;
    const std::string& passed_on = c.on_standard_error ? run.standard_error : run.standard_output;
    const std::string& other = c.on_standard_error ? run.standard_output : run.standard_error;
    const std::vector<std::string> lines = lines_of(passed_on);
    if (!c.screen_line.empty()) {
      EXPECT_TRUE(has_line(lines, c.screen_line)) << passed_on;
    }
    EXPECT_EQ(last_line_of(lines), c.recipe_line) << passed_on;
    EXPECT_EQ(other, "");
  } else {
    TerminalScript script;
    if (!c.typed_key.empty()) {
      script.keys = c.typed_key;
      script.when_shown = "\"FILONE.TMP\", RENAME_NOREPLACE)";
    }
    const TerminalRun run = run_in_terminal(command, {}, script);
    ASSERT_TRUE(run.exit.exited) << describe(run.exit) << run.raw_bytes;
    EXPECT_EQ(run.exit.code, c.status) << run.raw_bytes;
    // The plain text the recipe passed on, and nothing that merivol drew.
    EXPECT_EQ(run.raw_bytes.find('\x1b'), std::string::npos) << run.raw_bytes;
    std::vector<std::string> rows;
    for (int row = 1; row <= run.screen.rows(); ++row) rows.push_back(run.screen.row_text(row));
    if (!c.screen_line.empty()) {
      EXPECT_TRUE(has_line(rows, c.screen_line)) << run.raw_bytes;
    }
    EXPECT_TRUE(has_line(rows, c.recipe_line)) << run.raw_bytes;
  }
  EXPECT_EQ(files_in(dir), c.after);
}

INSTANTIATE_TEST_SUITE_P(Scripts, Recipe, ::testing::ValuesIn(recipe_cases()), case_name);

// The page on scripts (docs/scripts.md, which the README links to) shows the script's lines as
// they are, in its section "The script".
TEST(ReadmeRecipe, IsTheScriptOfTheExamples) {
  const std::vector<std::string> page =
      lines_of(read_file(std::filesystem::path(MERIVOL_SOURCE_DIR) / "docs" / "scripts.md"));
  const auto section = std::find(page.begin(), page.end(), "## The script");
  ASSERT_NE(section, page.end());
  const auto next = std::find_if(section + 1, page.end(),
                                 [](const std::string& line) { return line.starts_with("## "); });
  const std::vector<std::string> script = recipe_code_lines();
  ASSERT_FALSE(script.empty());
  const auto first = std::find(section, next, "    " + script.front());
  ASSERT_NE(first, next) << "no line \"    " << script.front() << "\" in the section";
  ASSERT_LE(script.size(), static_cast<std::size_t>(next - first));
  const auto start = static_cast<std::size_t>(first - page.begin());
  for (std::size_t i = 0; i < script.size(); ++i) {
    const std::string expected = script[i].empty() ? "" : "    " + script[i];
    EXPECT_EQ(page[start + i], expected) << "line " << i + 1 << " of the recipe";
  }
}

}  // namespace
}  // namespace merivol::testing

// The recipe of "In scripts and timers": examples/timers/merivol-checked run as cron, a
// systemd service or a user at a terminal would run it. Its exit status tells a good run from
// a failed one; the screen goes to standard output or standard error accordingly.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/case_names.h"
#include "support/file_set.h"
#include "support/pty_terminal.h"
#include "support/recipe_script.h"
#include "support/run_program.h"
#include "support/status_picture.h"
#include "support/temp_dir.h"

namespace merivol::testing {
namespace {

enum class Attached { kNoTerminal, kTerminal };

struct RecipeCase {
  std::string name;
  FileSet files;
  Attached attached;
  std::map<std::string, std::optional<std::string>> environment;
  int status;        // of the recipe
  std::string line;  // a line of the screen it passes on
  bool on_standard_error;
};

const std::string kThreeNames = config_file({"monday.txt", "tuesday.txt", "wednesday.txt"});
const FileSet kThreeFiles = {{"MERIVOL.CFG", kThreeNames},
                             {"monday.txt", "Ann"},
                             {"tuesday.txt", "Bob"},
                             {"wednesday.txt", "Cy"}};
const FileSet kSecondMissing = {
    {"MERIVOL.CFG", kThreeNames}, {"monday.txt", "Ann"}, {"wednesday.txt", "Cy"}};
const FileSet kOneName = {{"MERIVOL.CFG", config_file({"monday.txt"})}, {"monday.txt", "Ann"}};

// What cron gives a job: no terminal, no TERM, no locale.
const std::map<std::string, std::optional<std::string>> kCronEnvironment = {{"TERM", std::nullopt},
                                                                            {"LANG", std::nullopt}};

std::vector<RecipeCase> recipe_cases() {
  return {
      {"RotatedWithoutTerminal",
       kThreeFiles,
       Attached::kNoTerminal,
       {},
       0,
       "           ██████│     Completion: Successful         │██████",
       false},
      {"RotatedInCronsEnvironment", kThreeFiles, Attached::kNoTerminal, kCronEnvironment, 0,
       "           ######|     Completion: Successful         |######", false},
      {"RotatedOnATerminal",
       kThreeFiles,
       Attached::kTerminal,
       {},
       0,
       "           ██████│     Completion: Successful         │██████",
       false},
      {"ErrorLineWithoutTerminal",
       kSecondMissing,
       Attached::kNoTerminal,
       {},
       1,
       "Error 53 at pgm-ctr: 1746",
       true},
      {"ErrorLineInCronsEnvironment", kSecondMissing, Attached::kNoTerminal, kCronEnvironment, 1,
       "Error 53 at pgm-ctr: 1746", true},
      {"ErrorLineOnATerminal",
       kSecondMissing,
       Attached::kTerminal,
       {},
       1,
       "Error 53 at pgm-ctr: 1746",
       true},
      {"OnlyOneFile",
       kOneName,
       Attached::kNoTerminal,
       {},
       1,
       "           ══════╡  Error Message: ONLY 1 FILE!!      ╞══════",
       true},
      {"NoConfigFile",
       {},
       Attached::kNoTerminal,
       {},
       1,
       "           ══════╡  Error Message: NO CONFIG FILE!!   ╞══════",
       true},
  };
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

class Recipe : public ::testing::TestWithParam<RecipeCase> {};

TEST_P(Recipe, TellsAGoodRunFromAFailedOne) {
  const RecipeCase& c = GetParam();
  TempDir dir;
  write_files(dir, c.files);
  // merivol found on the PATH, as where it is installed.
  TempDir bin;
  std::filesystem::create_symlink(MERIVOL_BINARY, bin / "merivol");

  ChildCommand command;
  command.program = "/bin/sh";
  command.arguments = {kRecipeScript.string()};
  command.working_directory = dir.path();
  command.environment = c.environment;
  command.environment["PATH"] = bin.path().string() + ":/usr/bin:/bin";

  if (c.attached == Attached::kNoTerminal) {
    const ProgramRun run = run_without_terminal(command);
    ASSERT_TRUE(run.exit.exited) << describe(run.exit);
    EXPECT_EQ(run.exit.code, c.status) << run.standard_output << run.standard_error;
    const std::string& passed_on = c.on_standard_error ? run.standard_error : run.standard_output;
    const std::string& other = c.on_standard_error ? run.standard_output : run.standard_error;
    EXPECT_TRUE(has_line(lines_of(passed_on), c.line)) << passed_on;
    EXPECT_EQ(other, "");
  } else {
    const TerminalRun run = run_in_terminal(command);
    ASSERT_TRUE(run.exit.exited) << describe(run.exit);
    EXPECT_EQ(run.exit.code, c.status) << run.raw_bytes;
    // The plain text the recipe passed on, and nothing that merivol drew.
    EXPECT_EQ(run.raw_bytes.find('\x1b'), std::string::npos) << run.raw_bytes;
    std::vector<std::string> rows;
    for (int row = 1; row <= run.screen.rows(); ++row) rows.push_back(run.screen.row_text(row));
    EXPECT_TRUE(has_line(rows, c.line)) << run.raw_bytes;
  }
  const bool rotated = c.status == 0;
  if (rotated) {
    EXPECT_EQ(dir.read("monday.txt"), "Bob");
  }
}

// The README shows the script's lines as they are, in the section "In scripts and timers".
TEST(ReadmeRecipe, IsTheScriptOfTheExamples) {
  const std::vector<std::string> readme =
      lines_of(read_file(std::filesystem::path(MERIVOL_SOURCE_DIR) / "README.md"));
  const auto section = std::find(readme.begin(), readme.end(), "## In scripts and timers");
  ASSERT_NE(section, readme.end());
  const std::vector<std::string> script = recipe_code_lines();
  ASSERT_FALSE(script.empty());
  const auto first = std::find(section, readme.end(), "    " + script.front());
  ASSERT_NE(first, readme.end()) << "no line \"    " << script.front() << "\" in the section";
  ASSERT_LE(script.size(), static_cast<std::size_t>(readme.end() - first));
  for (std::size_t i = 0; i < script.size(); ++i) {
    EXPECT_EQ(first[i], "    " + script[i]) << "line " << i + 1 << " of the recipe";
  }
}

INSTANTIATE_TEST_SUITE_P(Scripts, Recipe, ::testing::ValuesIn(recipe_cases()), case_name);

}  // namespace
}  // namespace merivol::testing

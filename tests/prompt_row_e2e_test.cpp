// Where the shell's prompt comes out after a run, seen in a real interactive bash on a real
// pseudo-terminal. bash writes no line ending before its prompt, so the program hands the
// terminal back at column 1 of the row below everything it wrote: the prompt neither covers
// the frame's bottom edge nor sticks to the error line.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "fault/fault_injection.h"
#include "support/case_names.h"
#include "support/expected_screen.h"
#include "support/file_set.h"
#include "support/interactive_shell.h"
#include "support/shell_tracer.h"
#include "support/status_picture.h"
#include "support/temp_dir.h"

namespace merivol::testing {
namespace {

struct PromptCase {
  std::string name;
  std::vector<std::string> listed;    // nothing: no configuration file at all
  std::vector<std::string> present;   // the files made before the run
  std::vector<Paint> outcome;         // what show_outcome paints; nothing for blank fields
  std::string error_line;             // on row 8, when the run fails
  std::optional<std::string> inject;  // a strace fault in the run
  int prompt_row;
};

const std::vector<std::string> kThree = {"A.DAT", "B.DAT", "C.DAT"};

std::vector<PromptCase> prompt_cases() {
  return {
      {"Rotated", kThree, kThree, rotated(3), "", std::nullopt, 8},
      {"TooFewFiles", {"ONLY.DAT"}, {"ONLY.DAT"}, too_few_files(), "", std::nullopt, 8},
      {"NoConfigFile", {}, {}, no_config_file(), "", std::nullopt, 8},
      {"ErrorLine",
       {"ONE.DAT", "TWO.DAT"},
       {"ONE.DAT"},
       {},
       "Error 53 at pgm-ctr: 1646",
       std::nullopt,
       9},
      // The break key during the chain: the run stops at the outcome's first field, with the
      // model's cursor at row 4, column 36, inside the frame.
      {"BreakDuringTheChain", kThree, kThree, {}, "", "inject=renameat2:signal=SIGINT:when=2", 8},
  };
}

class PromptRow : public StraceTestWithParam<PromptCase> {};

TEST_P(PromptRow, ComesBelowEverythingTheRunWrote) {
  const PromptCase& c = GetParam();
  TempDir dir;
  make_files(dir, c.present);
  if (!c.listed.empty()) dir.write("MERIVOL.CFG", config_file(c.listed));

  InteractiveShell shell({.working_directory = dir.path()});
  std::optional<ShellTracer> tracer;
  if (c.inject) {
    tracer.emplace(shell.pid(), std::vector<std::string>{"-e", "trace=renameat2", "-e", *c.inject});
    ASSERT_TRUE(tracer->attached());
  }
  ASSERT_TRUE(shell.run(shell_quoted(MERIVOL_BINARY)));

  const ScreenSnapshot screen = shell.screen();
  ExpectedScreen expected = expected_screen(c.outcome);
  if (!c.error_line.empty()) expected.paint({8, 1, c.error_line, 7});
  for (int row = 1; row < c.prompt_row; ++row) {
    EXPECT_EQ(screen.row_text(row), expected.row_text(row)) << "row " << row;
  }
  EXPECT_EQ(screen.cursor.row, c.prompt_row) << "the prompt is on row " << screen.cursor.row;
  EXPECT_TRUE(screen.cursor_visible);
  EXPECT_TRUE(shell.run("echo \"status $?\""));
  EXPECT_TRUE(screen_holds(shell.screen(), "status 0"));
}

INSTANTIATE_TEST_SUITE_P(Bash, PromptRow, ::testing::ValuesIn(prompt_cases()), case_name);

}  // namespace
}  // namespace merivol::testing

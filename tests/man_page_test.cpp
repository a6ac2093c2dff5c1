// The manual page: groff formats it without a warning on every device man uses, and the
// numbers and names it gives are the ones the program uses.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/program_counters.h"
#include "process/usage.h"
#include "support/case_names.h"
#include "support/file_set.h"
#include "support/recipe_script.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace merivol::testing {
namespace {

// Checks the three manual pages in the source tree against the behaviour of the programs they
// describe. Some tests read the roff source directly and look for headings and names. Others
// render a page with groff through rendered_as_text, cut the text up with words_by_line or
// lines_of, and compare it with call-site constants, with a script, or with what a program prints
// in a temporary directory. The recovery tests go further and execute shell code copied out of the
// rendered page. Tests that need groff, man or sh skip themselves where the tool is not found.
const std::filesystem::path kManPage = std::filesystem::path(MERIVOL_SOURCE_DIR) / "man/merivol.1";
const std::filesystem::path kRecoverManPage =
    std::filesystem::path(MERIVOL_SOURCE_DIR) / "man/merivol-recover.1";
const std::filesystem::path kCheckedManPage =
    std::filesystem::path(MERIVOL_SOURCE_DIR) / "man/merivol-checked.1";

// Looks in three fixed directories and not in PATH, and the first executable match wins. An empty
// result is what the callers turn into a skipped test.
std::optional<std::filesystem::path> installed(const std::string& program) {
  for (const char* dir : {"/usr/bin", "/bin", "/usr/local/bin"}) {
    const std::filesystem::path candidate = std::filesystem::path(dir) / program;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

// MANWIDTH fixes the line length at 80 columns and MANPAGER keeps a pager from waiting for keys,
// so the output does not depend on the settings of whoever runs the tests.
ProgramRun run(const std::filesystem::path& program, std::vector<std::string> arguments) {
  ChildCommand command;
  command.program = program;
  command.arguments = std::move(arguments);
  command.environment["MANWIDTH"] = "80";
  command.environment["MANPAGER"] = "cat";
  return run_without_terminal(command);
}

// The page as man shows it on an ASCII terminal, without bold or underline.
std::string rendered_as_text(const std::filesystem::path& page = kManPage) {
  // Without groff the result is an empty page, in which every search fails. That is why the tests
  // that render a page ask for groff first and skip.
  const auto groff = installed("groff");
  if (!groff) return "";
  // The -P options go to groff's terminal driver: -c turns off colour escape sequences, which
  // brings back overstriking, and -b and -u then suppress the overstrikes for bold and underline.
  // Without them control characters would sit between the letters and plain string comparison
  // would fail.
  const ProgramRun text =
      run(*groff, {"-man", "-Tascii", "-P-c", "-P-b", "-P-u", "-ww", page.string()});
  // A failing groff is recorded but does not end the test: the caller still gets whatever text
  // came out.
  EXPECT_EQ(text.exit.code, 0) << text.standard_error;
  return text.standard_output;
}

// Splitting at white space makes the comparison of table rows independent of column widths. A
// blank line yields an empty list, so the result keeps one element for each line of the text.
std::vector<std::vector<std::string>> words_by_line(const std::string& text) {
  std::vector<std::vector<std::string>> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
    std::istringstream words(line);
    lines.emplace_back(std::istream_iterator<std::string>(words),
                       std::istream_iterator<std::string>());
  }
  return lines;
}

// The whole line has to match: a row with one word more or less than expected is not found.
bool has_line(const std::vector<std::vector<std::string>>& lines,
              const std::vector<std::string>& words) {
  return std::find(lines.begin(), lines.end(), words) != lines.end();
}

// One way of calling groff; the options are added to those common to all devices.
struct Device {
  std::string name;
  std::vector<std::string> options;
};

// -ww turns on every warning; man uses utf8 or ascii on a terminal, ps for printing.
void expect_no_groff_warnings(const std::filesystem::path& page, const Device& device) {
  const auto groff = installed("groff");
  // The skip only returns from this helper. The tests that call it do nothing afterwards; a step
  // added after the call would still run.
  if (!groff) GTEST_SKIP() << "groff is not installed";
  // -z discards the formatted page, so what groff writes is its diagnostics, and standard error
  // has to be empty.
  std::vector<std::string> arguments = {"-man", "-ww", "-z"};
  arguments.insert(arguments.end(), device.options.begin(), device.options.end());
  arguments.push_back(page.string());
  const ProgramRun check = run(*groff, arguments);
  EXPECT_EQ(check.exit.code, 0) << describe(check.exit);
  EXPECT_EQ(check.standard_error, "");
}

// Googletest names the suite after the fixture class. One empty class for each page lets the three
// suites share a test name and shows in a failure which page it was.
class ManPageFormatting : public ::testing::TestWithParam<Device> {};

TEST_P(ManPageFormatting, GroffWarnsOfNothing) { expect_no_groff_warnings(kManPage, GetParam()); }

class RecoverManPageFormatting : public ::testing::TestWithParam<Device> {};

TEST_P(RecoverManPageFormatting, GroffWarnsOfNothing) {
  expect_no_groff_warnings(kRecoverManPage, GetParam());
}

class CheckedManPageFormatting : public ::testing::TestWithParam<Device> {};

TEST_P(CheckedManPageFormatting, GroffWarnsOfNothing) {
  expect_no_groff_warnings(kCheckedManPage, GetParam());
}

// The first device has no -T option, which leaves the choice to groff's own default.
const Device kDevices[] = {Device{"default", {}}, Device{"utf8", {"-Tutf8"}},
                           Device{"ascii", {"-Tascii"}}};

INSTANTIATE_TEST_SUITE_P(Devices, ManPageFormatting, ::testing::ValuesIn(kDevices), case_name);
INSTANTIATE_TEST_SUITE_P(Devices, RecoverManPageFormatting, ::testing::ValuesIn(kDevices),
                         case_name);
INSTANTIATE_TEST_SUITE_P(Devices, CheckedManPageFormatting, ::testing::ValuesIn(kDevices),
                         case_name);

TEST(ManPage, ManShowsIt) {
  const auto man = installed("man");
  if (!man) GTEST_SKIP() << "man is not installed";
  for (const auto& [page, title] :
       {std::pair{kManPage, "MERIVOL(1)"}, std::pair{kRecoverManPage, "MERIVOL-RECOVER(1)"},
        std::pair{kCheckedManPage, "MERIVOL-CHECKED(1)"}}) {
    // -l makes man format the given file instead of searching its manual path, so an installed
    // copy of the page is not what gets tested.
    const ProgramRun shown = run(*man, {"-l", page.string()});
    EXPECT_EQ(shown.exit.code, 0) << shown.standard_error;
    EXPECT_EQ(shown.standard_error, "");
    // The header has to be the very first text: a blank line or an escape sequence before it fails
    // the test.
    EXPECT_TRUE(shown.standard_output.starts_with(title)) << shown.standard_output;
  }
}

TEST(ManPage, FooterCarriesTheProgramVersion) {
  for (const auto& path : {kManPage, kRecoverManPage, kCheckedManPage}) {
    const std::string page = read_file(path);
    // The leading newline ties the macro to the start of a line. It also means that .TH cannot be
    // the first line of the page.
    const auto title = page.find("\n.TH ");
    ASSERT_NE(title, std::string::npos) << path;
    // title is the position of the newline before .TH, so the line starts one further on. With
    // that newline at 10 and the next one at 40, this takes 29 characters, 11 to 39.
    const std::string title_line = page.substr(title + 1, page.find('\n', title + 1) - title - 1);
    // The quotes are part of the search, so a longer version that merely begins with this one does
    // not match.
    EXPECT_NE(title_line.find("\"merivol " MERIVOL_VERSION "\""), std::string::npos) << title_line;
  }
}

// Whoever reads about merivol finds the companion programs, and the other way round.
TEST(ManPage, EachPageNamesTheOtherUnderSeeAlso) {
  for (const auto& [path, other] : {std::pair{kManPage, ".BR merivol-recover (1)"},
                                    std::pair{kManPage, ".BR merivol-checked (1)"},
                                    std::pair{kRecoverManPage, ".BR merivol (1)"},
                                    std::pair{kCheckedManPage, ".BR merivol (1)"}}) {
    const std::string page = read_file(path);
    const auto see_also = page.find("\n.SH SEE ALSO\n");
    ASSERT_NE(see_also, std::string::npos) << path;
    // The search starts at the heading, so a mention earlier in the page does not count.
    EXPECT_NE(page.find(other, see_also), std::string::npos) << path;
  }
}

// The usage text sends the reader to these sections.
TEST(ManPage, HasTheSectionsTheUsageTextNames) {
  const std::string page = read_file(kManPage);
  for (const std::string section : {"ERRORS", "RECOVERY"}) {
    EXPECT_NE(usage_text().find(section), std::string::npos) << section;
    // The newlines on both sides demand a heading of exactly this one word, while the usage text
    // only has to contain it.
    EXPECT_NE(page.find("\n.SH " + section + "\n"), std::string::npos) << section;
  }
}

TEST(ManPage, RenameTableGivesTheProgramsCallSites) {
  if (!installed("groff")) GTEST_SKIP() << "groff is not installed";
  const auto lines = words_by_line(rendered_as_text());
  for (int n = 2; n <= 10; ++n) {
    // The columns are the number of files and the call sites of the first, the nth and the last
    // step. A rotation of n files takes n + 1 renames because the first file goes through
    // FILONE.TMP: for two files the steps are 1, 2 and 3.
    const std::vector<std::string> row = {std::to_string(n),
                                          std::to_string(call_site::rename_step(n, 1)),
                                          std::to_string(call_site::rename_step(n, n)),
                                          std::to_string(call_site::rename_step(n, n + 1))};
    EXPECT_TRUE(has_line(lines, row)) << "no row for " << n << " files";
  }
}

TEST(ManPage, ReadingTableGivesTheProgramsCallSites) {
  if (!installed("groff")) GTEST_SKIP() << "groff is not installed";
  namespace site = call_site;
  const auto n = [](ProgramCounter value) { return std::to_string(value); };
  // The expected words carry the page's punctuation: where a line has two end-of-file sites, the
  // first is printed with a comma that sticks to it when the line is split.
  std::vector<std::vector<std::string>> rows = {
      {"1", n(site::kAtEndBeforeLine1), n(site::kReadLine1)},
      {"2", n(site::kAtEndBeforeEntry1), n(site::kReadEntry1)},
      {"3", n(site::kAtEndAfterEntry1) + ",", n(site::kAtEndBeforeEntry2), n(site::kReadEntry2)},
  };
  for (int k = 2; k <= 9; ++k) {
    const auto& sites = site::next_entry_sites(k);
    rows.push_back({std::to_string(k + 2), n(sites.at_end_ending_list) + ",",
                    n(sites.at_end_before_entry), n(sites.read_entry)});
  }
  const auto lines = words_by_line(rendered_as_text());
  for (const auto& row : rows) EXPECT_TRUE(has_line(lines, row)) << "no row for line " << row[0];
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
    // Trailing spaces are padding and would spoil the comparisons. For a line of spaces only,
    // find_last_not_of gives npos, npos + 1 wraps to 0, and the line becomes empty. It is kept, so
    // row numbers still agree.
    line.erase(line.find_last_not_of(' ') + 1);
    lines.push_back(line);
  }
  return lines;
}

// The picture in SCREEN is what the program shows in a locale that is not UTF-8.
TEST(ManPage, ScreenPictureIsWhatTheProgramShows) {
  if (!installed("groff")) GTEST_SKIP() << "groff is not installed";
  TempDir dir;
  dir.write("MERIVOL.CFG", "list\r\nA.DAT\r\nB.DAT\r\nC.DAT\r\n");
  for (const char* name : {"A.DAT", "B.DAT", "C.DAT"}) dir.write(name, name);
  ChildCommand command;
  command.program = MERIVOL_BINARY;
  command.working_directory = dir.path();
  command.environment["LANG"] = "C";
  const ProgramRun shown = run_without_terminal(command);
  const std::vector<std::string> screen = lines_of(shown.standard_error);
  // The rows are indexed below, so a wrong count has to end the test here.
  ASSERT_EQ(screen.size(), 7u) << shown.standard_error;

  const std::vector<std::string> page = lines_of(rendered_as_text());
  const auto banner = std::find_if(page.begin(), page.end(), [](const std::string& line) {
    return line.find("MERIVOL v1.1") != std::string::npos;
  });
  ASSERT_NE(banner, page.end());
  ASSERT_LE(banner + 7, page.end());
  // The banner does not start at column 0 on the screen either, so the page's own indent is the
  // difference: with the banner at 17 on the page and at 10 on the screen, it is 7.
  const std::size_t indent = banner->find_first_not_of(' ') - screen[0].find_first_not_of(' ');
  const auto top = static_cast<std::size_t>(banner - page.begin());
  for (std::size_t row = 0; row < screen.size(); ++row) {
    // lines_of has stripped blank page lines to nothing, so an empty screen row must not get the
    // indent put in front.
    const std::string expected = screen[row].empty() ? "" : std::string(indent, ' ') + screen[row];
    EXPECT_EQ(page[top + row], expected) << "row " << row + 1;
  }
}

// ---------------------------------------------------------------------------------------
// RECOVERY and EXAMPLES: the `move` function and the two command lines that undo and finish
// the failed run of EXAMPLES, taken from the page as man prints it and run by a real shell
// on the names a real failed run left.

struct RecoveryCommands {
  std::string move_function;               // "move() {" to its closing "}"
  std::vector<std::string> command_lines;  // the "$ move ..." lines, in the page's order
};

// A line no longer than the indent becomes empty, which keeps blank lines inside a function or
// script.
std::string without_indent(const std::string& line, std::size_t indent) {
  return line.size() > indent ? line.substr(indent) : "";
}

// Collects the first move() function and the command lines in one pass over the rendered page. The
// function's indent is removed, so the text is what a reader would type.
RecoveryCommands recovery_commands() {
  RecoveryCommands commands;
  const std::vector<std::string> page = lines_of(rendered_as_text());
  for (std::size_t i = 0; i < page.size(); ++i) {
    const std::size_t indent = page[i].find_first_not_of(' ');
    if (indent == std::string::npos) continue;
    const std::string text = page[i].substr(indent);
    if (text == "move() {" && commands.move_function.empty()) {
      for (std::size_t j = i; j < page.size(); ++j) {
        commands.move_function += without_indent(page[j], indent) + "\n";
        // Only a brace at the indent of "move() {" ends the function; braces of inner blocks stand
        // further right.
        if (page[j] == std::string(indent, ' ') + "}") break;
      }
    } else if (text.starts_with("$ move ")) {
      // Drops the prompt, "$ " being two characters.
      commands.command_lines.push_back(text.substr(2));
    }
  }
  return commands;
}

// EXAMPLES: the list A, B, C with C missing; the run stops at step 3 with
// "Error 53 at pgm-ctr: 1766", leaving the old A under FILONE.TMP, the old B under A, B free.
const FileSet kAfterTheFailedRun = {
    {"FILONE.TMP", "a"}, {"A", "b"}, {"MERIVOL.CFG", "list\r\nA\r\nB\r\nC\r\n"}};

// The page gives the undo line first and the finishing line second; the test picks the line by
// that order.
enum class CommandLine { kUndo, kFinish };

struct RecoveryCase {
  std::string name;
  CommandLine command_line;
  FileSet meanwhile;             // files written after the failed run, before the commands
  // A dangling link occupies the name although a check that follows links reports nothing there.
  bool dangling_link_b = false;  // B made a symbolic link to nothing after the failed run
  bool succeeds;                 // the shell's status is 0
  FileSet expected;              // the regular files afterwards
};

// Undoing moves A back to B and FILONE.TMP back to A. Finishing needs C again, then moves C to B
// and FILONE.TMP to C. The refused cases expect every file where it was, so a refusal at the first
// move must also keep the second from happening.
std::vector<RecoveryCase> recovery_cases() {
  const FileSet back_as_before = {
      {"A", "a"}, {"B", "b"}, {"MERIVOL.CFG", "list\r\nA\r\nB\r\nC\r\n"}};
  const FileSet rotated = {
      {"A", "b"}, {"B", "c"}, {"C", "a"}, {"MERIVOL.CFG", "list\r\nA\r\nB\r\nC\r\n"}};
  return {
      {"undo_puts_the_names_back", CommandLine::kUndo, {}, false, true, back_as_before},
      {"undo_stops_when_B_was_taken",
       CommandLine::kUndo,
       {{"B", "new"}},
       false,
       false,
       with(kAfterTheFailedRun, {{"B", "new"}})},
      {"undo_stops_at_a_dangling_link_B", CommandLine::kUndo, {}, true, false, kAfterTheFailedRun},
      {"finish_rotates_once_C_is_back", CommandLine::kFinish, {{"C", "c"}}, false, true, rotated},
      {"finish_stops_while_C_is_missing",
       CommandLine::kFinish,
       {},
       false,
       false,
       kAfterTheFailedRun},
  };
}

class ManPageRecovery : public ::testing::TestWithParam<RecoveryCase> {};

TEST_P(ManPageRecovery, DoAsThePageSays) {
  const auto groff = installed("groff");
  const auto shell = installed("sh");
  if (!groff || !shell) GTEST_SKIP() << "groff or sh is not installed";
  const RecoveryCase& c = GetParam();
  const RecoveryCommands commands = recovery_commands();
  ASSERT_FALSE(commands.move_function.empty()) << "no move() function in RECOVERY";
  // Both lines are indexed by position below, so a further "$ move" example on the page would need
  // a change here.
  ASSERT_EQ(commands.command_lines.size(), 2u) << "EXAMPLES: one line to undo, one to finish";

  TempDir dir;
  dir.write("MERIVOL.CFG", "list\r\nA\r\nB\r\nC\r\n");
  dir.write("A", "a");
  dir.write("B", "b");
  ChildCommand merivol;
  merivol.program = MERIVOL_BINARY;
  merivol.working_directory = dir.path();
  const ProgramRun failed = run_without_terminal(merivol);
  ASSERT_NE(failed.standard_error.find("Error 53 at pgm-ctr: 1766"), std::string::npos)
      << failed.standard_error;
  // Establishes that the real failure left the names the cases start from; otherwise a wrong
  // result below could not be blamed on the page's commands.
  ASSERT_EQ(files_in(dir), kAfterTheFailedRun);
  for (const auto& [name, contents] : c.meanwhile) dir.write(name, contents);
  if (c.dangling_link_b) std::filesystem::create_symlink("nowhere", dir / "B");

  const std::string& line = commands.command_lines[c.command_line == CommandLine::kUndo ? 0 : 1];
  ChildCommand shell_command;
  shell_command.program = *shell;
  // Function and command go into a single script because the function exists only in the shell
  // that defined it. The command comes last, so its status becomes the shell's.
  shell_command.arguments = {"-c", commands.move_function + line + "\n"};
  shell_command.working_directory = dir.path();
  const ProgramRun recovery = run_without_terminal(shell_command);

  // The exit code means something only if the shell ended by itself and not by a signal.
  ASSERT_TRUE(recovery.exit.exited) << describe(recovery.exit);
  EXPECT_EQ(recovery.exit.code == 0, c.succeeds) << line << "\n"
                                                 << describe(recovery.exit) << "\n"
                                                 << recovery.standard_error;
  EXPECT_EQ(files_in(dir), c.expected) << line;
  // The expected set holds regular files only, so the link has to be checked separately.
  if (c.dangling_link_b) {
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "B"));
  }
  if (!c.succeeds) {
    EXPECT_NE(recovery.standard_error, "") << "a refusal says why";
  }
}

INSTANTIATE_TEST_SUITE_P(Examples, ManPageRecovery, ::testing::ValuesIn(recovery_cases()),
                         case_name);

// merivol-checked's page shows the lines of examples/timers/merivol-checked as they are.
TEST(ManPage, ScriptRecipeIsTheScriptOfTheExamples) {
  if (!installed("groff")) GTEST_SKIP() << "groff is not installed";
  const std::vector<std::string> page = lines_of(rendered_as_text(kCheckedManPage));
  const std::vector<std::string> script = recipe_code_lines();
  ASSERT_FALSE(script.empty());
  // The script's first line marks the start of the recipe, whatever its indent on the page.
  const auto first = std::find_if(page.begin(), page.end(), [&](const std::string& line) {
    const std::size_t indent = line.find_first_not_of(' ');
    return indent != std::string::npos && line.substr(indent) == script.front();
  });
  ASSERT_NE(first, page.end()) << "no line " << script.front();
  ASSERT_LE(script.size(), static_cast<std::size_t>(page.end() - first));
  const std::size_t indent = first->find_first_not_of(' ');
  const auto start = static_cast<std::size_t>(first - page.begin());
  for (std::size_t i = 0; i < script.size(); ++i) {
    // Only the indent of the first line is taken off, so the script's inner indentation is
    // compared too.
    EXPECT_EQ(without_indent(page[start + i], indent), script[i])
        << "line " << i + 1 << " of the recipe";
  }
}

// The report in the EXAMPLES of merivol-recover's page is what the program prints for the
// roster of examples/ stopped after step 2.
TEST(RecoverManPage, ExampleReportIsWhatTheProgramPrints) {
  if (!installed("groff")) GTEST_SKIP() << "groff is not installed";
  const std::filesystem::path roster =
      std::filesystem::path(MERIVOL_SOURCE_DIR) / "examples/roster";
  // Builds the state after step 2 by hand: Monday's text is in FILONE.TMP, Tuesday's has moved to
  // monday.txt, tuesday.txt is free and wednesday.txt is untouched.
  TempDir dir;
  dir.write("MERIVOL.CFG", read_file(roster / "MERIVOL.CFG"));
  dir.write("FILONE.TMP", read_file(roster / "monday.txt"));
  dir.write("monday.txt", read_file(roster / "tuesday.txt"));
  dir.write("wednesday.txt", read_file(roster / "wednesday.txt"));
  ChildCommand command;
  command.program = MERIVOL_RECOVER_BINARY;
  command.working_directory = dir.path();
  const std::vector<std::string> report = lines_of(run_without_terminal(command).standard_output);
  ASSERT_FALSE(report.empty());

  const std::vector<std::string> page = lines_of(rendered_as_text(kRecoverManPage));
  const auto prompt = std::find_if(page.begin(), page.end(), [](const std::string& line) {
    return line.ends_with("$ merivol-recover");
  });
  ASSERT_NE(prompt, page.end());
  const std::size_t indent = prompt->find('$');
  std::vector<std::string> shown;
  // The report ends at the next line whose first dollar sign stands in the prompt's column. Blank
  // lines before it are compared as well.
  for (auto line = prompt + 1; line != page.end() && line->find('$') != indent; ++line) {
    // substr throws when it starts beyond the end of the string; the minimum turns a blank or
    // short line into an empty one.
    shown.push_back(line->substr(std::min(indent, line->size())));
  }
  EXPECT_EQ(shown, report);
}

}  // namespace
}  // namespace merivol::testing

// merivol-recover as a user runs it, without a terminal: the command line, the configuration
// file (read as merivol reads it, never created or deleted), and names that no rotation can
// be read from; and its report on a terminal, whose rows keep every word whole. Interrupted
// rotations are in fault/recover_fault_test.cpp.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "recover/recover_texts.h"
#include "support/case_names.h"
#include "support/file_set.h"
#include "support/pty_terminal.h"
#include "support/recover_command.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace merivol::testing {
namespace {

const std::string kList = "list\r\nA\r\nB\r\nC\r\n";

struct Scene {
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;  // name, contents
  std::vector<std::string> arguments;
  int status;
  const char* output;  // a part of standard output, or "" for none at all
  const char* error;   // a part of standard error, or "" for none at all
};

const Scene kScenes[] = {
    {"UnknownOption",
     {{"MERIVOL.CFG", kList}},
     {"--finsh"},
     2,
     "",
     "merivol-recover: unknown option --finsh\nTry: merivol-recover --help\n"},
    {"BothModes",
     {{"MERIVOL.CFG", kList}},
     {"--finish", "--undo"},
     2,
     "",
     "give only one of --finish, --undo and --list"},
    {"NoDefaultConfigurationFile",
     {},
     {},
     2,
     "",
     "merivol-recover: cannot read the configuration file MERIVOL.CFG: file "
     "not found (error 53: "
     "No such file or directory)\n"},
    {"NamedConfigurationFileMissing",
     {},
     {"--undo", "my list.cfg"},
     2,
     "",
     "cannot read the configuration file 'my list.cfg': file not found (error "
     "53: No such file or "
     "directory)"},
    // As root, the refusal of a path another user could change comes first,
    // with no cause of the system's.
    {"ConfigurationFileIsADirectory", {}, {"."}, 2, "", "access denied (error 75"},
    {"ConfigurationFileIsADevice", {}, {"/dev/null"}, 2, "", "not a regular file (error 54)"},
    {"ArgumentsJoinedAsByMerivol",
     {{"my list.cfg", kList}, {"A", "a"}, {"B", "b"}, {"C", "c"}},
     {"--finish", "my", "list.cfg"},
     0,
     "Nothing to recover: FILONE.TMP is not there, and every listed name holds "
     "a file.\n",
     ""},
    {"EmptyDefaultFileListsNothing",
     {{"MERIVOL.CFG", ""}},
     {},
     0,
     "Nothing to recover: MERIVOL.CFG lists fewer than two files",
     ""},
    {"OneNameAndATemporaryFile",
     {{"MERIVOL.CFG", "list\r\nA\r\n"}, {"A", "a"}, {"FILONE.TMP", "t"}},
     {"--finish"},
     1,
     "",
     "FILONE.TMP is there, but MERIVOL.CFG lists fewer than two files"},
    // LF line endings make one line, as for merivol; the report says how to
    // mend the list.
    {"LineFeedEndingsReadAsOneLine",
     {{"MERIVOL.CFG", "list\nA\nB\n"}, {"FILONE.TMP", "t"}},
     {},
     1,
     "",
     "lists fewer than two files, so no run of merivol with it left "
     "FILONE.TMP. Nothing changed. "
     "Each line of the list ends in CR (carriage return); a list whose lines "
     "end in LF alone is "
     "read as one line: sed -i 's/\\r*$/\\r/' MERIVOL.CFG ends each line in "
     "CR.\n"},
    {"LineFeedEndingsNoTemporary",
     {{"my list", "list\nA\nB\n"}, {"A", "a"}, {"B", "b"}},
     {"my", "list"},
     0,
     "Nothing to recover: 'my list' lists fewer than two files, and merivol "
     "renames nothing then.\n"
     "Each line of the list ends in CR (carriage return); a list whose lines "
     "end in LF alone is "
     "read as one line: sed -i 's/\\r*$/\\r/' 'my list' ends each line in "
     "CR.\n",
     ""},
    // FILONE.TMP is not here, but the set is not whole: perhaps merivol ran
    // elsewhere.
    {"MissingNameNoted",
     {{"MERIVOL.CFG", kList}, {"A", "a"}, {"C", "c"}},
     {},
     1,
     "\nNote: listed name 2, B, is missing: a run of merivol will stop at its "
     "rename with error "
     "53.\nIf merivol ran in another directory, run merivol-recover there",
     ""},
    {"ListedNameIsTheTemporaryName",
     {{"MERIVOL.CFG", "list\r\nA\r\n./FILONE.TMP\r\n"}, {"FILONE.TMP", "t"}},
     {"--undo"},
     1,
     "",
     "listed name 2, ./FILONE.TMP, is FILONE.TMP itself"},
    // Whether or not FILONE.TMP is there: no run with this list can rotate the files.
    {"ListedTemporaryNameNotThere",
     {{"MERIVOL.CFG", "list\r\nA\r\nFILONE.TMP\r\n"}, {"A", "a"}},
     {"--finish"},
     1,
     "",
     "listed name 2, FILONE.TMP, is FILONE.TMP itself: merivol moves the first listed file to "
     "FILONE.TMP, so no run with this list can rotate the files"},
    // A name no rename accepts was never moved; --finish would need to move it.
    {"NameNoRenameAccepts",
     {{"MERIVOL.CFG", "list\r\nA\r\nB*\r\nC\r\n"}, {"FILONE.TMP", "a"}, {"B*", "b"}, {"C", "c"}},
     {"--finish"},
     1,
     "",
     "cannot finish: 'B*' is a name no rename accepts: bad file name (error "
     "64). Nothing changed. "
     "merivol-recover --undo can put the names back as they were.\n"},
    // --list: the names a run would rotate, in order and as often as listed,
    // one shell word a line, whatever state they are in; nothing for fewer than
    // two.
    {"ListPrintsTheNamesAsShellWords",
     {{"MERIVOL.CFG", "list\r\nA\r\nmy file\r\nA\r\n"}, {"FILONE.TMP", "t"}},
     {"--list"},
     0,
     "A\n'my file'\nA\n",
     ""},
    {"ListOfOneNamePrintsNothing",
     {{"my list", "list\r\nA\r\n"}},
     {"--list", "my", "list"},
     0,
     "",
     ""},
    {"ListWithoutConfigurationFile",
     {},
     {"--list"},
     2,
     "",
     "merivol-recover: cannot read the configuration file MERIVOL.CFG: file "
     "not found (error 53: "
     "No such file or directory)\n"},
    {"ListRefusesANameWithALineFeed",
     {{"MERIVOL.CFG", "list\r\nA\nB\r\nC\r\n"}},
     {"--list"},
     1,
     "",
     "merivol-recover: --list cannot print the names of MERIVOL.CFG: the name "
     "on its line 2 holds "
     "a line feed"},
};

class RecoverScene : public ::testing::TestWithParam<Scene> {};

TEST_P(RecoverScene, StatusLinesAndFiles) {
  const Scene& c = GetParam();
  const TempDir dir;
  for (const auto& [name, contents] : c.files) dir.write(name, contents);
  const FileSet before = files_in(dir);

  const ProgramRun run = run_without_terminal(recover_command(dir, c.arguments));

  EXPECT_TRUE(run.exit.exited) << describe(run.exit);
  EXPECT_EQ(run.exit.code, c.status);
  for (const auto& [text, part] :
       {std::pair{run.standard_output, c.output}, std::pair{run.standard_error, c.error}}) {
    if (*part == '\0') {
      EXPECT_EQ(text, "");
    } else {
      EXPECT_NE(text.find(part), std::string::npos) << text;
    }
  }
  // Only ever renames, and none of these scenes renames anything.
  EXPECT_EQ(files_in(dir), before);
}

INSTANTIATE_TEST_SUITE_P(Scenes, RecoverScene, ::testing::ValuesIn(kScenes), case_name);

TEST(RecoverOptions, HelpAndVersionTouchNothing) {
  const TempDir dir;
  const ProgramRun help = run_without_terminal(recover_command(dir, {"--help"}));
  EXPECT_EQ(help.exit.code, 0);
  EXPECT_EQ(help.standard_output, recover::recover_usage_text());
  EXPECT_TRUE(help.standard_output.starts_with("Usage: merivol-recover [--finish | --undo]"));
  const ProgramRun version = run_without_terminal(recover_command(dir, {"--version"}));
  EXPECT_EQ(version.exit.code, 0);
  EXPECT_EQ(version.standard_output, "merivol-recover " MERIVOL_VERSION "\n");
  EXPECT_TRUE(files_in(dir).empty());
}

// A name listed twice takes part twice, as in merivol's chain, and the names
// are put right all the same: the chain of A, B, A cut off after its third
// rename leaves A free.
TEST(RecoverNames, NameListedTwiceIsOneName) {
  const TempDir dir;
  dir.write("MERIVOL.CFG", "list\r\nA\r\nB\r\nA\r\n");
  dir.write("FILONE.TMP", "a");
  dir.write("B", "b");

  const ProgramRun finish = run_without_terminal(recover_command(dir, {"--finish"}));

  EXPECT_EQ(finish.exit.code, 0) << finish.standard_error;
  EXPECT_EQ(files_in(dir),
            (FileSet{{"MERIVOL.CFG", "list\r\nA\r\nB\r\nA\r\n"}, {"A", "a"}, {"B", "b"}}));
}

// The report tells each name once, however often it is listed and however it is
// spelt: one line for A in A, B, A, and one for A spelt "A" and "./A".
struct OneLinePerName {
  const char* name;
  const char* list;
  const char* line_of_a;  // the one line of A's in the report
};

void PrintTo(const OneLinePerName& c, std::ostream* out) { *out << c.name; }

const OneLinePerName kOneLinePerName[] = {
    {"ListedTwice", "list\r\nA\r\nB\r\nA\r\n", "  A           is free"},
    {"SpeltTwoWays", "list\r\nA\r\nB\r\n./A\r\n", "  A           is free"},
};

class ReportLines : public ::testing::TestWithParam<OneLinePerName> {};

TEST_P(ReportLines, TellEachNameOnce) {
  const TempDir dir;
  dir.write("MERIVOL.CFG", GetParam().list);
  dir.write("FILONE.TMP", "a");
  dir.write("B", "b");

  const ProgramRun report = run_without_terminal(recover_command(dir));

  EXPECT_EQ(report.exit.code, 1) << report.standard_error;
  int lines_of_a = 0;
  std::string line_of_a;
  for (std::size_t start = 0; start < report.standard_output.size();) {
    const std::size_t end = report.standard_output.find('\n', start);
    const std::string line = report.standard_output.substr(start, end - start);
    if (line.starts_with("  A ") || line.starts_with("  ./A ")) {
      ++lines_of_a;
      line_of_a = line;
    }
    start = end + 1;
  }
  EXPECT_EQ(lines_of_a, 1) << report.standard_output;
  EXPECT_EQ(line_of_a, GetParam().line_of_a) << report.standard_output;
}

INSTANTIATE_TEST_SUITE_P(Lists, ReportLines, ::testing::ValuesIn(kOneLinePerName),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// Run from another directory than merivol's, with names given in full:
// FILONE.TMP is not where merivol-recover looks, but the set is not whole, and
// the report says so and where it looked, with exit status 1.
TEST(RecoverElsewhere, ASetThatIsNotWholeIsNeverReportedWhole) {
  const TempDir parent;
  std::filesystem::create_directory(parent / "d");
  const std::filesystem::path d = parent / "d";
  write_file(d / "list.cfg", "list\r\n" + (d / "A").string() + "\r\n" + (d / "B").string() +
                                 "\r\n" + (d / "C").string() + "\r\n");
  // As merivol in d leaves them after step 1.
  write_file(d / "FILONE.TMP", "a");
  write_file(d / "B", "b");
  write_file(d / "C", "c");

  const ProgramRun report = run_without_terminal(recover_command(parent, {"d/list.cfg"}));

  EXPECT_EQ(report.exit.code, 1) << report.standard_output << report.standard_error;
  EXPECT_NE(report.standard_output.find("The set is not whole: FILONE.TMP is not in " +
                                        parent.path().string()),
            std::string::npos)
      << report.standard_output;
  EXPECT_NE(report.standard_output.find("is missing"), std::string::npos);
  EXPECT_NE(report.standard_output.find("run merivol-recover there"), std::string::npos);
}

// The hint's command, run by sh in the list's directory as a user pastes it,
// turns a list whose lines end in LF alone into one that merivol-recover reads
// whole; run a second time (the hint is also shown for a list of one name whose
// lines end in CR) it changes nothing.
TEST(LineEndingsHint, ItsCommandMendsTheList) {
  const TempDir dir;
  dir.write("it's a list", "list\nA\nB\n");
  const ProgramRun report = run_without_terminal(recover_command(dir, {"it's a list"}));
  const std::string marker = "read as one line: ";
  const std::size_t from = report.standard_output.find(marker);
  ASSERT_NE(from, std::string::npos) << report.standard_output;
  const std::size_t to = report.standard_output.find(" ends each line in CR", from);
  ASSERT_NE(to, std::string::npos) << report.standard_output;
  const std::string command =
      report.standard_output.substr(from + marker.size(), to - from - marker.size());

  ChildCommand sh;
  sh.program = "/bin/sh";
  sh.arguments = {"-c", command};
  sh.working_directory = dir.path();
  for (int time = 1; time <= 2; ++time) {
    const ProgramRun mend = run_without_terminal(sh);
    ASSERT_EQ(mend.exit.code, 0) << command << "\n" << mend.standard_error;
  }

  const ProgramRun listed = run_without_terminal(recover_command(dir, {"--list", "it's a list"}));
  EXPECT_EQ(listed.standard_output, "A\nB\n");
  EXPECT_EQ(read_file(dir / "it's a list"), "list\r\nA\r\nB\r\n");
}

// The words of a text, in order, whatever blanks and line ends stand between them.
std::vector<std::string> words_of(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

struct TerminalScene {
  const char* name;
  int columns;
  FileSet files;
};

// Names whose commands fit the row, and whose lines in the column of names do not.
const std::string kLongList =
    "list\r\nfirst file of roster.txt\r\nsecond file of roster.txt\r\nthird file of roster.txt\r\n";

FileSet stopped_after_step_1() {
  return {{"list.cfg", kLongList},
          {"FILONE.TMP", "1"},
          {"second file of roster.txt", "2"},
          {"third file of roster.txt", "3"}};
}

class RecoverOnATerminal : public ::testing::TestWithParam<TerminalScene> {};

// The report on a terminal holds the words of the report written to a pipe, none of them cut
// by the end of a row: each row ends before the terminal's last column.
TEST_P(RecoverOnATerminal, KeepsEveryWordWhole) {
  const TerminalScene& c = GetParam();
  const TempDir dir;
  write_files(dir, c.files);

  const TerminalRun shown =
      run_in_terminal(recover_command(dir, {"list.cfg"}), {.rows = 60, .columns = c.columns});
  const ProgramRun piped = run_without_terminal(recover_command(dir, {"list.cfg"}));

  std::string rows;
  for (int row = 1; row <= shown.screen.rows(); ++row) {
    const std::string text = shown.screen.row_text(row);
    EXPECT_LT(text.size(), static_cast<std::size_t>(c.columns)) << "row " << row << ": " << text;
    rows += text + "\n";
  }
  EXPECT_EQ(words_of(rows), words_of(piped.standard_output + piped.standard_error)) << rows;
  EXPECT_GT(std::count(rows.begin(), rows.end(), '\n'),
            std::count(piped.standard_output.begin(), piped.standard_output.end(), '\n'))
      << "a line was broken into rows";
}

INSTANTIATE_TEST_SUITE_P(
    Reports, RecoverOnATerminal,
    ::testing::Values(TerminalScene{"NothingToRecover80",
                                    80,
                                    {{"list.cfg", kList}, {"A", "a"}, {"B", "b"}, {"C", "c"}}},
                      TerminalScene{"StoppedAfterStep1At80", 80, stopped_after_step_1()},
                      TerminalScene{"StoppedAfterStep1At64", 64, stopped_after_step_1()}),
    case_name);

}  // namespace
}  // namespace merivol::testing

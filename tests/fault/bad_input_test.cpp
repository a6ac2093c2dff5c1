// Hostile input to the real program: odd command tails and configuration files naming odd
// things. Every run ends on its own with exit code 0 and a screen that shows an outcome or an
// error line; no file is lost. In the sanitizer build every run is checked for undefined
// behaviour and memory errors as well.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "fault/fault_injection.h"
#include "support/case_names.h"

namespace merivol::testing {
namespace {

// "Successful", "ERROR" (too few files, no configuration file) or the error line.
bool shows_an_ending(const std::string& screen) {
  return holds(screen, "Successful") || holds(screen, "ERROR") ||
         last_line(screen).starts_with("Error ");
}

// What every file in the directory holds, whatever its name now.
std::multiset<std::string> every_files_contents(const FileSet& files) {
  std::multiset<std::string> contents;
  for (const auto& [name, data] : files) contents.insert(data);
  return contents;
}

struct OddTail {
  const char* what;
  std::vector<std::string> arguments;
};

const OddTail kOddTails[] = {
    {"OnlyBlanks", {"   "}},
    {"BlanksThenAName", {"  ", "list.cfg"}},
    {"ManyArguments", {"a", "b", "c", "d"}},
    {"LongestName", {std::string(127, 'n')}},
    {"NameOneByteTooLong", {std::string(128, 'n')}},
    {"Wildcards", {"*.cfg"}},
    {"QuestionMark", {"list?.cfg"}},
    {"LineFeedInTheName", {"list\n.cfg"}},
    {"HighBytes", {"\xff\xfe\x80.cfg"}},
    {"ControlBytes", {"\x01\x1b[2J\x07"}},
    {"CurrentDirectory", {"."}},
    {"RootDirectory", {"/"}},
    {"DeviceFile", {"/dev/zero"}},
    {"Fifo", {"pipe"}},
    {"DosDeviceName", {"kybd:"}},
    {"PrinterDeviceName", {"LPT1:"}},
    {"EmptyArgument", {""}},
    {"MissingDirectory", {"nowhere/list.cfg"}},
};

using OddCommandTail = ::testing::TestWithParam<OddTail>;

TEST_P(OddCommandTail, EndsWithAnOutcomeOrAnErrorLine) {
  const RotationSet files(3);
  files.dir().write("list.cfg", "other list\r\nslot 1.txt\r\nslot 2.txt\r\n");
  ASSERT_EQ(::mkfifo((files.dir() / "pipe").c_str(), 0600), 0);
  const auto before = every_files_contents(files.now());
  ChildCommand command;
  command.program = MERIVOL_BINARY;
  command.arguments = GetParam().arguments;
  command.working_directory = files.dir().path();

  const ProgramRun run = run_without_terminal(command);

  EXPECT_TRUE(exited_normally(run)) << describe(run.exit) << "\n" << run.standard_error;
  EXPECT_TRUE(shows_an_ending(run.standard_error)) << run.standard_error;
  EXPECT_EQ(every_files_contents(files.now()), before);
}

INSTANTIATE_TEST_SUITE_P(Tails, OddCommandTail, ::testing::ValuesIn(kOddTails), case_name);

// The files of the directory and of its subdirectory: a listed name may lead into it.
std::multiset<std::string> everything(const RotationSet& files) {
  return every_files_contents(files.now());
}

struct OddList {
  const char* what;
  std::string lines;  // after line 1, each ended by CR LF
};

const OddList kOddLists[] = {
    {"EmptyFirstName", "\r\nslot 1.txt\r\nslot 2.txt\r\n"},
    {"Wildcard", "slot 1.txt\r\n*\r\n"},
    {"NulInAName", std::string("slot 1.txt\r\nslot\0 2.txt\r\n", 25)},
    {"NameOneByteTooLong", "slot 1.txt\r\n" + std::string(128, 'x') + "\r\n"},
    {"LongestNameMissing", "slot 1.txt\r\n" + std::string(127, 'x') + "\r\n"},
    {"LineFeedInAName", "slot 1.txt\r\nslot\n2.txt\r\n"},
    {"OnlyBlanks", "slot 1.txt\r\n \r\n"},
    {"CurrentDirectory", "slot 1.txt\r\n.\r\n"},
    {"ParentDirectory", "..\r\nslot 1.txt\r\n"},
    {"Root", "slot 1.txt\r\n/\r\n"},
    {"MissingDirectory", "slot 1.txt\r\nnowhere/slot 2.txt\r\n"},
    {"IntoASubdirectory", "slot 1.txt\r\nsub/inner.txt\r\n"},
    {"DanglingSymlink", "dangling\r\nslot 1.txt\r\n"},
    {"Fifo", "slot 1.txt\r\npipe\r\n"},
    {"TheConfigurationFileItself", "MERIVOL.CFG\r\nslot 1.txt\r\n"},
    {"TheTemporaryName", "FILONE.TMP\r\nslot 1.txt\r\n"},
    {"DuplicateNames", "slot 1.txt\r\nslot 2.txt\r\nslot 1.txt\r\nslot 2.txt\r\n"},
    {"SameNameTwiceInARow", "slot 1.txt\r\nslot 1.txt\r\n"},
    {"HighAndControlBytes", "\xff\x80\x1b[7m\r\nslot 1.txt\r\n"},
};

using OddNames = ::testing::TestWithParam<OddList>;

TEST_P(OddNames, EndWithAScreenAndLoseNothing) {
  const RotationSet files(3);
  files.dir().write(kConfigFile, "odd names\r\n" + GetParam().lines);
  std::filesystem::create_directory(files.dir() / "sub");
  files.dir().write("sub/inner.txt", "inner file");
  std::filesystem::create_symlink("nowhere", files.dir() / "dangling");
  ASSERT_EQ(::mkfifo((files.dir() / "pipe").c_str(), 0600), 0);
  const auto before = everything(files);
  ChildCommand command;
  command.program = MERIVOL_BINARY;
  command.working_directory = files.dir().path();

  const ProgramRun run = run_without_terminal(command);

  EXPECT_TRUE(exited_normally(run)) << describe(run.exit) << "\n" << run.standard_error;
  EXPECT_TRUE(shows_an_ending(run.standard_error)) << run.standard_error;
  EXPECT_EQ(everything(files), before);
}

INSTANTIATE_TEST_SUITE_P(Lists, OddNames, ::testing::ValuesIn(kOddLists), case_name);

}  // namespace
}  // namespace merivol::testing

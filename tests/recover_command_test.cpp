// merivol-recover's command tail: the options, then the configuration file named as merivol
// names it; and names written as words a shell takes back unchanged.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "recover/recover_command.h"
#include "recover/recover_texts.h"
#include "support/case_names.h"

namespace merivol::recover {
namespace {

std::string described(const RecoverCommand& command) {
  switch (command.kind) {
    case RecoverCommand::Kind::kHelp:
      return "help";
    case RecoverCommand::Kind::kVersion:
      return "version";
    case RecoverCommand::Kind::kBadUsage:
      return "bad: " + command.problem;
    case RecoverCommand::Kind::kList:
      return "list [" + command.config_name + "]";
    case RecoverCommand::Kind::kRecover:
      break;
  }
  const char* modes[] = {"report", "finish", "undo"};
  return std::string(modes[static_cast<int>(command.mode)]) + " [" + command.config_name + "]";
}

struct TailCase {
  const char* name;
  const char* tail;
  const char* command;
  Host host = Host::kPosix;
};

void PrintTo(const TailCase& c, std::ostream* out) { *out << "\"" << c.tail << "\""; }

const TailCase kTails[] = {
    {"Empty", "", "report [MERIVOL.CFG]"},
    {"OnlyBlanks", "   ", "report [MERIVOL.CFG]"},
    {"Finish", "--finish", "finish [MERIVOL.CFG]"},
    {"Undo", "--undo", "undo [MERIVOL.CFG]"},
    {"ConfigName", "list.cfg", "report [list.cfg]"},
    {"FinishWithConfigName", "--finish list.cfg", "finish [list.cfg]"},
    // The rest of the tail is the name, blanks inside and at the end included, as merivol has it.
    {"ConfigNameWithBlanks", "--undo  my list.cfg ", "undo [my list.cfg ]"},
    {"OptionAfterTheName", "list.cfg --finish", "report [list.cfg --finish]"},
    {"DoubleDashEndsOptions", "-- --undo", "report [--undo]"},
    {"DoubleDashAfterAnOption", "--finish -- -x.cfg", "finish [-x.cfg]"},
    {"LoneDashIsAName", "-", "report [-]"},
    {"Help", "--help", "help"},
    {"HelpAfterAnOption", "--finish --help", "help"},
    {"Version", "--version", "version"},
    {"UnknownOption", "--finsh", "bad: unknown option --finsh"},
    {"ShortOption", "-h", "bad: unknown option -h"},
    {"BothModes", "--finish --undo", "bad: give only one of --finish, --undo and --list"},
    {"ModeTwice", "--undo --undo", "bad: give only one of --finish, --undo and --list"},
    {"List", "--list", "list [MERIVOL.CFG]"},
    {"ListWithConfigName", "--list -- my list.cfg", "list [my list.cfg]"},
    {"ListAndAMode", "--list --undo", "bad: give only one of --finish, --undo and --list"},
    {"ModeAndList", "--finish --list", "bad: give only one of --finish, --undo and --list"},
    {"ListTwice", "--list --list", "bad: give only one of --finish, --undo and --list"},
    {"SlashQuestionMarkOnWindows", "/?", "help", Host::kWindows},
    {"SlashQuestionMarkIsANameOnLinux", "/?", "report [/?]"},
    {"WindowsTailAsTyped", "--finish \"my list.cfg\"", "finish [\"my list.cfg\"]", Host::kWindows},
};

class RecoverTail : public ::testing::TestWithParam<TailCase> {};

TEST_P(RecoverTail, GivesModeAndConfigName) {
  EXPECT_EQ(described(parse_recover_command(GetParam().tail, GetParam().host)), GetParam().command);
}

INSTANTIATE_TEST_SUITE_P(Tails, RecoverTail, ::testing::ValuesIn(kTails), case_name);

struct WordCase {
  const char* name;
  std::string_view file_name;
  const char* word;
  Host host = Host::kPosix;
};

const WordCase kWords[] = {
    {"Plain", "slot-1.txt", "slot-1.txt"},
    {"Path", "dir/a_b+c,d:e@f%g=h", "dir/a_b+c,d:e@f%g=h"},
    {"Blank", "slot 1.txt", "'slot 1.txt'"},
    {"Empty", "", "''"},
    {"SingleQuote", "it's", "'it'\\''s'"},
    {"ShellCharacters", "$HOME;`x`|&*?", "'$HOME;`x`|&*?'"},
    {"LineFeed", "a\nb", "'a\nb'"},
    {"HighBytes", "\xc3\xa9t\xc3\xa9", "'\xc3\xa9t\xc3\xa9'"},
    // cmd: double quotes, and commas, semicolons, equals and percent signs split or change a word.
    {"WindowsPlain", "slot-1.txt", "slot-1.txt", Host::kWindows},
    {"WindowsPath", "dir\\sub\\a.txt", "dir\\sub\\a.txt", Host::kWindows},
    {"WindowsBlank", "slot 1.txt", "\"slot 1.txt\"", Host::kWindows},
    {"WindowsSeparators", "a,b;c=d", "\"a,b;c=d\"", Host::kWindows},
    {"WindowsPercent", "100%", "\"100%\"", Host::kWindows},
    {"WindowsSingleQuoteIsPlain", "it's", "\"it's\"", Host::kWindows},
};

class ShellWord : public ::testing::TestWithParam<WordCase> {};

TEST_P(ShellWord, QuotesWhatAShellWouldChange) {
  EXPECT_EQ(shell_word(GetParam().file_name, GetParam().host), GetParam().word);
}

INSTANTIATE_TEST_SUITE_P(Names, ShellWord, ::testing::ValuesIn(kWords), case_name);

// Each rename as the mv -n command a person could type, and a name that looks like an option
// after "--".
TEST(RecoveryCommands, RenamesAndRemovalsAsShellCommands) {
  ChainNames names(3);
  names[0].name = "FILONE.TMP";
  names[1].name = "a b";
  names[2].name = "-n";
  const Host posix = Host::kPosix;
  EXPECT_EQ(command_for({Action::Kind::kRename, 1, 0}, names, posix), "mv -n 'a b' FILONE.TMP");
  EXPECT_EQ(command_for({Action::Kind::kRename, 2, 1}, names, posix), "mv -n -- -n 'a b'");
  EXPECT_EQ(command_for({Action::Kind::kRemoveSecondName, 1, 0}, names, posix),
            "[ 'a b' -ef FILONE.TMP ] && rm 'a b'");
  EXPECT_EQ(command_for({Action::Kind::kRemoveSecondName, 2, 1}, names, posix),
            "[ -n -ef 'a b' ] && rm -- -n");
  // cmd's move asks before it would replace a file.
  const Host windows = Host::kWindows;
  EXPECT_EQ(command_for({Action::Kind::kRename, 1, 0}, names, windows),
            "move /-Y \"a b\" FILONE.TMP");
  EXPECT_EQ(command_for({Action::Kind::kRemoveSecondName, 1, 0}, names, windows), "del \"a b\"");
}

// The help text of each host fits an 80-column console in plain ASCII and names what that
// host's user needs.
TEST(RecoverUsage, FitsEightyColumnsAndNamesThisHostsWays) {
  struct Case {
    Host host;
    std::vector<std::string> mentions;
  };
  const Case cases[] = {
      {Host::kPosix,
       {"Usage: merivol-recover [--finish | --undo]", "mv -n", "Ctrl+C", "man merivol-recover",
        "Exit status: 0"}},
      {Host::kWindows,
       {"Usage: merivol-recover [--finish | --undo]", "/?", "move commands",
        "closing the console window", "merivol-recover.txt", "Exit code: 0"}},
  };
  for (const Case& c : cases) {
    const std::string text(recover_usage_text(c.host));
    ASSERT_TRUE(text.ends_with("\n"));
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      EXPECT_LE(line.size(), 80u) << line;
      for (const char byte : line) EXPECT_TRUE(byte >= 0x20 && byte < 0x7F) << line;
    }
    for (const std::string& mention : c.mentions) {
      EXPECT_NE(text.find(mention), std::string::npos) << mention;
    }
  }
}

}  // namespace
}  // namespace merivol::recover

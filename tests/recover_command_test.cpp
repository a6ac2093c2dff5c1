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

// Flattens a parsed command into one string, so a table row checks kind, mode, lock flag and
// configuration name in a single comparison. Help, version and bad usage return without the
// configuration name, so their rows say nothing about what it holds.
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
    // Leaves the switch for the code below, which alone reads the mode and the lock flag; the
    // other kinds have returned by then.
    case RecoverCommand::Kind::kRecover:
      break;
  }
  // Indexed by the integer value of the mode, so the enumerators must stay numbered report 0,
  // finish 1, undo 2. Reordering them would mislabel results, and a fourth mode would read past
  // the end of the array.
  const char* modes[] = {"report", "finish", "undo"};
  // The std::string conversion is needed, since two C strings cannot be joined with +. With the
  // flag set, mode finish and the name x.cfg, the result is "clear, then finish [x.cfg]".
  return std::string(command.clear_share_lock ? "clear, then " : "") +
         modes[static_cast<int>(command.mode)] + " [" + command.config_name + "]";
}

// One command tail and the text described() must give for it. The host stands last with a default,
// so a row leaves it out unless it tests Windows.
struct TailCase {
  const char* name;
  const char* tail;
  const char* command;
  Host host = Host::kPosix;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TailCase. The quotes make blanks at either end of a tail visible in a failure.
void PrintTo(const TailCase& c, std::ostream* out) { *out << "\"" << c.tail << "\""; }

// The brackets in the expected text show exactly where the name starts and ends: "--undo  my
// list.cfg " gives "[my list.cfg ]", the two blanks after the option skipped and the one at the
// end kept.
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
    {"ClearShareLock", "--clear-share-lock", "clear, then report [MERIVOL.CFG]"},
    {"ClearShareLockThenFinish", "--clear-share-lock --finish x.cfg", "clear, then finish [x.cfg]"},
    {"UndoThenClearShareLock", "--undo --clear-share-lock", "clear, then undo [MERIVOL.CFG]"},
    {"ClearShareLockWithList", "--list --clear-share-lock",
     "bad: --list changes nothing: give it without --clear-share-lock"},
    {"SlashQuestionMarkOnWindows", "/?", "help", Host::kWindows},
    {"SlashQuestionMarkIsANameOnLinux", "/?", "report [/?]"},
    {"WindowsTailAsTyped", "--finish \"my list.cfg\"", "finish [\"my list.cfg\"]", Host::kWindows},
};

class RecoverTail : public ::testing::TestWithParam<TailCase> {};

TEST_P(RecoverTail, GivesModeAndConfigName) {
  EXPECT_EQ(described(parse_recover_command(GetParam().tail, GetParam().host)), GetParam().command);
}

INSTANTIATE_TEST_SUITE_P(Tails, RecoverTail, ::testing::ValuesIn(kTails), case_name);

// The file name is a view of a string literal, which lives as long as the program. Its length is
// taken up to the first NUL, so a row written this way cannot hold a NUL byte.
struct WordCase {
  const char* name;
  std::string_view file_name;
  const char* word;
  Host host = Host::kPosix;
};

// Escaped bytes are expected as three octal digits: 0x1b is \033 and 0xe9 is \351. A single quote
// inside single quotes closes them, adds \' and opens them again. The C1Control name is split into
// two literals because a hex escape takes every hex digit after it, and the "b" would become part
// of \x9b.
const WordCase kWords[] = {
    {"Plain", "slot-1.txt", "slot-1.txt"},
    {"Path", "dir/a_b+c,d:e@f%g=h", "dir/a_b+c,d:e@f%g=h"},
    {"Blank", "slot 1.txt", "'slot 1.txt'"},
    {"Empty", "", "''"},
    {"SingleQuote", "it's", "'it'\\''s'"},
    {"ShellCharacters", "$HOME;`x`|&*?", "'$HOME;`x`|&*?'"},
    // zsh searches the path for a word that begins with "=", and every shell expands a tilde.
    {"LeadingEquals", "=eq", "'=eq'"},
    {"Tilde", "~x", "'~x'"},
    {"TildeAfterEquals", "a=~", "'a=~'"},
    {"HistoryMark", "!x", "'!x'"},
    {"Caret", "c^d", "'c^d'"},
    {"Hash", "#x", "'#x'"},
    {"Braces", "{a,b}", "'{a,b}'"},
    {"LeadingDash", "-x", "-x"},
    {"HighBytes", "\xc3\xa9t\xc3\xa9", "'\xc3\xa9t\xc3\xa9'"},
    // What a terminal does not show as it is: escaped, in the form bash and zsh read.
    {"LineFeed", "a\nb", "$'a\\nb'"},
    {"Tab", "a\tb", "$'a\\tb'"},
    {"Escape", "a\x1b[2Jb", "$'a\\033[2Jb'"},
    {"NotUtf8", "caf\xe9", "$'caf\\351'"},
    {"C1Control",
     "a\xc2\x9b"
     "b",
     "$'a\\302\\233b'"},
    {"EscapedQuoteAndBackslash", "it's\\\t", "$'it\\'s\\\\\\t'"},
    // cmd: always in double quotes, whatever the name holds.
    {"WindowsPlain", "slot-1.txt", "\"slot-1.txt\"", Host::kWindows},
    {"WindowsPath", "dir\\sub\\a.txt", "\"dir\\sub\\a.txt\"", Host::kWindows},
    {"WindowsBlank", "slot 1.txt", "\"slot 1.txt\"", Host::kWindows},
    {"WindowsSeparators", "a,b;c=d", "\"a,b;c=d\"", Host::kWindows},
    {"WindowsSpecials", "c^d&(x)", "\"c^d&(x)\"", Host::kWindows},
    {"WindowsPercent", "100%", "\"100%\"", Host::kWindows},
    {"WindowsSingleQuoteIsPlain", "it's", "\"it's\"", Host::kWindows},
};

class ShellWord : public ::testing::TestWithParam<WordCase> {};

TEST_P(ShellWord, QuotesWhatAShellWouldChange) {
  EXPECT_EQ(shell_word(GetParam().file_name, GetParam().host), GetParam().word);
}

INSTANTIATE_TEST_SUITE_P(Names, ShellWord, ::testing::ValuesIn(kWords), case_name);

struct UnwritableCase {
  const char* name;
  std::string_view file_name;
  Host host;
  const char* reason;  // the start of the reason, or "" when the name can be written
};

// Prints the row's name, not the file name, whose control characters and broken UTF-8 would
// otherwise go raw into the test output.
void PrintTo(const UnwritableCase& c, std::ostream* out) { *out << c.name; }

// The bytes refused as not UTF-8 each break a different rule: c0 af is "/" spelt in two bytes
// instead of one, ed a0 80 encodes the surrogate U+D800, and e2 82 lacks its third byte. c2 85 is
// well-formed but encodes the control character U+0085, so it gets the other reason. For cmd, the
// bytes 82 are accepted although they are not UTF-8.
const UnwritableCase kUnwritable[] = {
    {"PosixQuotedNamesAreWritten", "$HOME `x` !x it's =eq ~x *", Host::kPosix, ""},
    {"PosixUtf8IsWritten", "\xc3\xa9", Host::kPosix, ""},
    {"PosixEmptyIsWritten", "", Host::kPosix, ""},
    {"PosixTab", "a\tb", Host::kPosix, "holds a control character"},
    {"PosixLineFeed", "a\nb", Host::kPosix, "holds a control character"},
    {"PosixDelete", "a\x7f", Host::kPosix, "holds a control character"},
    {"PosixC1Control", "a\xc2\x85", Host::kPosix, "holds a control character"},
    {"PosixLatin1", "caf\xe9", Host::kPosix, "holds bytes that are not UTF-8"},
    {"PosixOverlongSlash", "a\xc0\xaf", Host::kPosix, "holds bytes that are not UTF-8"},
    {"PosixSurrogate", "a\xed\xa0\x80", Host::kPosix, "holds bytes that are not UTF-8"},
    {"PosixCutSequence", "a\xe2\x82", Host::kPosix, "holds bytes that are not UTF-8"},
    {"CmdSpecialsInQuotes", "c^d a&b (x) =eq ~x $HOME `x` it's", Host::kWindows, ""},
    {"CmdOemBytesAreWritten", "\x82t\x82", Host::kWindows, ""},
    {"CmdPercent", "x%OS%y", Host::kWindows, "holds %, which cmd changes even in double quotes"},
    {"CmdLonePercent", "100%", Host::kWindows, "holds %"},
    {"CmdExclamationMark", "a!b", Host::kWindows, "holds !, which cmd changes"},
    {"CmdDoubleQuote", "a\"b", Host::kWindows, "holds a double quote"},
    {"CmdTab", "a\tb", Host::kWindows, "holds a control character"},
};

class Unwritable : public ::testing::TestWithParam<UnwritableCase> {};

TEST_P(Unwritable, SaysWhatTheShellWouldChange) {
  const std::string reason = unwritable_reason(GetParam().file_name, GetParam().host);
  // An empty expectation needs its own branch: every string starts with "", so starts_with would
  // pass whatever reason came back.
  if (*GetParam().reason == '\0') {
    EXPECT_EQ(reason, "");
  } else {
    EXPECT_TRUE(reason.starts_with(GetParam().reason)) << reason;
  }
}

INSTANTIATE_TEST_SUITE_P(Names, Unwritable, ::testing::ValuesIn(kUnwritable),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// The plan as the report shows it: one command a line, or, when one of its names cannot be
// written for the shell, no command at all and the mode that does it.
TEST(RecoveryCommands, APlanWithANameTheShellWouldChangeShowsNoCommand) {
  // Position 0 holds the temporary name and the listed names follow from 1. The numbers in each
  // action below are these positions, source first and target second.
  ChainNames names(3);
  names[0].name = "FILONE.TMP";
  names[1].name = "first";
  names[2].name = "x%OS%y";
  // The order matters: moving name 2 to name 1 frees name 2, which the temporary file then takes.
  const Plan plan = {{Action::Kind::kRename, 2, 1}, {Action::Kind::kRename, 0, 2}};
  const std::string heading = "--finish would do the rest of the rotation:";

  EXPECT_EQ(
      plan_lines(Mode::kFinish, heading, plan, names, Host::kPosix),
      (std::vector<std::string>{heading, "  mv -n x%OS%y first", "  mv -n FILONE.TMP x%OS%y"}));
  // The expected vector has one element, its adjacent literals being joined by the compiler. One
  // unwritable name withdraws both commands, and the heading's final colon gives way to the
  // explanation.
  EXPECT_EQ(plan_lines(Mode::kFinish, heading, plan, names, Host::kWindows),
            (std::vector<std::string>{
                "--finish would do the rest of the rotation, but its commands cannot be written "
                "for cmd: the name \"x%OS%y\" holds %, which cmd changes even in double quotes: "
                "%OS% becomes the value of OS, and a batch file drops a lone %. merivol-recover "
                "--finish makes these renames itself."}));
  // A tab is refused for the POSIX shells too, where the percent signs above were written as they
  // are.
  names[2].name = "a\tb";
  const std::vector<std::string> posix =
      plan_lines(Mode::kUndo, heading, plan, names, Host::kPosix);
  // An assertion that ends the test, because the lines below read element 0.
  ASSERT_EQ(posix.size(), 1u);
  EXPECT_NE(posix[0].find("cannot be written for sh, bash and zsh: the name $'a\\tb' holds a "
                          "control character"),
            std::string::npos)
      << posix[0];
  // The heading passed in still speaks of --finish, so the option named here must come from the
  // mode argument.
  EXPECT_TRUE(posix[0].ends_with(" merivol-recover --undo makes these renames itself."))
      << posix[0];
}

// Each rename as the mv -n command a person could type, and a name that looks like an option
// after "--".
TEST(RecoveryCommands, RenamesAndRemovalsAsShellCommands) {
  ChainNames names(3);
  names[0].name = "FILONE.TMP";
  names[1].name = "a b";
  names[2].name = "-n";
  const Host posix = Host::kPosix;
  EXPECT_EQ(command_for({Action::Kind::kRename, 1, 0}, names, posix), "mv -n 'a b' FILONE.TMP");
  // Without the "./", mv would take this file name for its own -n option.
  EXPECT_EQ(command_for({Action::Kind::kRename, 2, 1}, names, posix), "mv -n ./-n 'a b'");
  // The -ef test holds when both names lead to the same file, and && lets rm run only then, so the
  // file keeps its other name.
  EXPECT_EQ(command_for({Action::Kind::kRemoveSecondName, 1, 0}, names, posix),
            "[ 'a b' -ef FILONE.TMP ] && rm 'a b'");
  EXPECT_EQ(command_for({Action::Kind::kRemoveSecondName, 2, 1}, names, posix),
            "[ ./-n -ef 'a b' ] && rm ./-n");
  // A name that begins with "-" is an option to mv when quoted too, and "-" standard input to
  // cmp even after "--": each is written from the current directory.
  names[2].name = "-x y";
  // The target gets the "./" as well, and it goes inside the quotes.
  EXPECT_EQ(command_for({Action::Kind::kRename, 0, 2}, names, posix), "mv -n FILONE.TMP './-x y'");
  // With -s, cmp prints nothing and reports by exit status; rm runs only when the two files hold
  // the same bytes.
  EXPECT_EQ(command_for({Action::Kind::kRemoveCopy, 2, 1}, names, posix),
            "cmp -s './-x y' 'a b' && rm './-x y'");
  names[2].name = "-";
  EXPECT_EQ(command_for({Action::Kind::kRemoveCopy, 2, 1}, names, posix),
            "cmp -s ./- 'a b' && rm ./-");
  // Puts back the name with a blank for the cmd rows, which expect it without "./".
  names[2].name = "-x y";
  // cmd's move asks before it would replace a file; every name in double quotes.
  const Host windows = Host::kWindows;
  EXPECT_EQ(command_for({Action::Kind::kRename, 1, 0}, names, windows),
            "move /-Y \"a b\" \"FILONE.TMP\"");
  EXPECT_EQ(command_for({Action::Kind::kRemoveSecondName, 1, 0}, names, windows), "del \"a b\"");
  // The byte comparison's output goes to nul, and && lets del run only if fc finds no difference.
  EXPECT_EQ(command_for({Action::Kind::kRemoveCopy, 2, 1}, names, windows),
            "fc /b \"-x y\" \"a b\" >nul && del \"-x y\"");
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
    // Checked apart from the lines, since getline gives the same last line with or without its
    // line feed.
    ASSERT_TRUE(text.ends_with("\n"));
    std::istringstream lines(text);
    // getline drops the line feed, so the limit of 80 counts the characters shown.
    for (std::string line; std::getline(lines, line);) {
      EXPECT_LE(line.size(), 80u) << line;
      // Accepts 0x20 to 0x7E, so a tab or carriage return fails. A byte from 0x80 up fails whether
      // char is signed, when it is negative, or unsigned.
      for (const char byte : line) EXPECT_TRUE(byte >= 0x20 && byte < 0x7F) << line;
    }
    // The search runs over the whole text, line feeds included, so a phrase that gets wrapped
    // across two lines is no longer found.
    for (const std::string& mention : c.mentions) {
      EXPECT_NE(text.find(mention), std::string::npos) << mention;
    }
  }
}

}  // namespace
}  // namespace merivol::recover

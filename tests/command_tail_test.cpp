// The command tail of a Windows command line: what follows the program-name token, and the
// configuration file name it gives.
#include "app/command_tail.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "support/case_names.h"

namespace merivol {
namespace {

// Only ASCII here: each UTF-16 unit of the tail becomes one byte.
std::string narrow(std::u16string_view text) {
  std::string bytes;
  for (const char16_t unit : text) bytes += static_cast<char>(unit);
  return bytes;
}

struct CommandLineCase {
  const char* name;
  std::u16string command_line;
  std::string tail;
  std::string config_name;  // empty: the default name is in force
};

class WindowsCommandLine : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(WindowsCommandLine, GivesTheTail) {
  const CommandLineCase& c = GetParam();
  const std::string tail = narrow(command_tail_after_program_name(c.command_line, u"merivol.exe"));
  EXPECT_EQ(tail, c.tail);
  EXPECT_EQ(config_name_in_tail(tail), c.config_name);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, WindowsCommandLine,
    ::testing::Values(
        CommandLineCase{"QuotedProgramPath", u"\"Z:\\work\\merivol.exe\" list.cfg", " list.cfg",
                        "list.cfg"},
        CommandLineCase{"PlainProgramName", u"merivol list.cfg", " list.cfg", "list.cfg"},
        CommandLineCase{"NoTail", u"merivol", "", ""},
        CommandLineCase{"QuotedProgramAlone", u"\"C:\\Program Files\\merivol.exe\"", "", ""},
        CommandLineCase{"BlanksOnly", u"merivol    ", "    ", ""},
        CommandLineCase{"BlanksInsideTheQuotedProgramPath",
                        u"\"C:\\Program Files\\merivol.exe\"   my list.cfg", "   my list.cfg",
                        "my list.cfg"},
        CommandLineCase{"QuotesArePartOfTheName", u"merivol \"my list.cfg\"", " \"my list.cfg\"",
                        "\"my list.cfg\""},
        CommandLineCase{"TrailingBlanksKept", u"merivol list.cfg  ", " list.cfg  ", "list.cfg  "},
        CommandLineCase{"TabEndsTheProgramName", u"merivol\tlist.cfg", "\tlist.cfg", "\tlist.cfg"},
        CommandLineCase{"TailRightAfterTheClosingQuote", u"\"merivol\"list.cfg", "list.cfg",
                        "list.cfg"},
        CommandLineCase{"UnclosedQuoteTakesTheWholeLine", u"\"merivol list.cfg", "", ""},
        CommandLineCase{"BackslashPathInTheTail", u"merivol ..\\lists\\A.CFG", " ..\\lists\\A.CFG",
                        "..\\lists\\A.CFG"},
        // A switch right after the program's own name ends the name, as COMMAND.COM read it.
        CommandLineCase{"SwitchRightAfterTheName", u"merivol/?", "/?", "/?"},
        CommandLineCase{"SwitchAfterTheNameInOtherCase", u"MERIVOL.EXE/? x", "/? x", "/? x"},
        CommandLineCase{"SwitchAfterAPath", u"C:\\tools\\merivol/?", "/?", "/?"},
        // A path written with slashes keeps them: only a slash after the program name splits.
        CommandLineCase{"SlashesInThePath", u"c:/tools/merivol.exe list.cfg", " list.cfg",
                        "list.cfg"},
        CommandLineCase{"SlashInADirectoryOfTheSameName", u"c:/merivol/merivol.exe x", " x", "x"},
        CommandLineCase{"SlashAfterAnotherName", u"other/? list.cfg", " list.cfg", "list.cfg"}),
    case_name);

}  // namespace
}  // namespace merivol

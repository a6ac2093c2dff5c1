// merivol-recover's lines on a terminal: broken at blanks so that no word is cut, a name or a
// command in quotes kept on one row, a column of names continued under its words, and commands
// to copy left whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recover/wrapped_lines.h"
#include "support/case_names.h"

namespace merivol::recover {
namespace {

// One call of wrapped_lines and its exact result. The cases below fill the fields by position, so
// a new or moved field has to be matched in each of them.
struct WrapCase {
  // GoogleTest needs the suffixes of a suite to be unique and free of blanks and punctuation,
  // hence the run-together words.
  const char* name;
  std::string line;
  // In columns, and a row may fill it: "abc def" stays whole at 7. Zero turns wrapping off. A word
  // wider than this is not cut but overflows on a row of its own, as the 21-letter one does at 10.
  std::size_t width;
  Host host;
  // Blanks at a break are dropped while those inside a row stay: "one  two   three" at 8 gives
  // "one  two" and "three". Rows that continue a name column carry their indent, 15 blanks after "
  // FILONE.TMP   ".
  std::vector<std::string> rows;
};

class WrappedLines : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WrappedLines, BreakOnlyBetweenWords) {
  const WrapCase& c = GetParam();
  // Comparing whole vectors also catches an extra empty row, a trailing blank or a wrong indent.
  EXPECT_EQ(wrapped_lines(c.line, c.width, c.host), c.rows);
}

// 80 columns long, one more than the 79 of LongSentence, so just the last word moves down.
// Rewording it changes the rows expected there.
const std::string kNothing =
    "Nothing to recover: FILONE.TMP is not there, and every listed name holds a file.";

// The quoting cases have a blank that a naive scan would break at: in $'a\' b' the escaped quote
// does not end the name, and 'it'\''s a b' closes and reopens its quotes within one word, 13
// columns kept whole at width 12. Two leading blanks alone do not settle the treatment: the
// indented mv command stays whole, while the name columns wrap. Where the name takes 31 of 36
// columns, the next row is indented by 4 instead.
INSTANTIATE_TEST_SUITE_P(
    Lines, WrappedLines,
    ::testing::Values(
        WrapCase{"FitsAsItIs",
                 "--finish would do the rest:",
                 79,
                 Host::kPosix,
                 {"--finish would do the rest:"}},
        WrapCase{"ExactlyTheWidth", "abc def", 7, Host::kPosix, {"abc def"}},
        WrapCase{"LongSentence",
                 kNothing,
                 79,
                 Host::kPosix,
                 {"Nothing to recover: FILONE.TMP is not there, and every listed name holds a",
                  "file."}},
        WrapCase{"ThreeRows",
                 "one two three four five six",
                 9,
                 Host::kPosix,
                 {"one two", "three", "four five", "six"}},
        WrapCase{"BlanksAtABreakGo", "one  two   three", 8, Host::kPosix, {"one  two", "three"}},
        WrapCase{"WordWiderThanTheRow",
                 "see averyveryverylongword here",
                 10,
                 Host::kPosix,
                 {"see", "averyveryverylongword", "here"}},
        WrapCase{"SingleQuotedName",
                 "the file first named 'a b c' is gone",
                 24,
                 Host::kPosix,
                 {"the file first named", "'a b c' is gone"}},
        WrapCase{"QuotedCommand",
                 "stopped: \"mv -n 'x y' FILONE.TMP\" failed",
                 20,
                 Host::kPosix,
                 {"stopped:", "\"mv -n 'x y' FILONE.TMP\"", "failed"}},
        WrapCase{"EscapedQuoteInAName",
                 "name 'it'\\''s a b' here",
                 12,
                 Host::kPosix,
                 {"name", "'it'\\''s a b'", "here"}},
        WrapCase{"DollarQuotedName",
                 "name $'a\\' b' here",
                 10,
                 Host::kPosix,
                 {"name", "$'a\\' b'", "here"}},
        WrapCase{"CmdWords",
                 "move it (move /-Y \"FILONE.TMP\" \"OTHER NAME\") now",
                 34,
                 Host::kWindows,
                 {"move it (move /-Y \"FILONE.TMP\"", "\"OTHER NAME\") now"}},
        WrapCase{"IndentedCommandStaysWhole",
                 "  mv -n -- 'a long name here' b",
                 10,
                 Host::kPosix,
                 {"  mv -n -- 'a long name here' b"}},
        WrapCase{"NameColumnGoesOnUnderItsWords",
                 "  FILONE.TMP   holds the file first named 'the first file'",
                 40,
                 Host::kPosix,
                 {"  FILONE.TMP   holds the file first", "               named 'the first file'"}},
        WrapCase{"WideNameColumnGoesOnUnderTheName",
                 "  'a name as wide as the row'  holds the file first named x",
                 36,
                 Host::kPosix,
                 {"  'a name as wide as the row'  holds", "    the file first named x"}},
        WrapCase{"BackslashInACmdPath",
                 "stopped in C:\\data\\ at last",
                 14,
                 Host::kWindows,
                 {"stopped in", "C:\\data\\ at", "last"}},
        WrapCase{"NoWidth", kNothing, 0, Host::kPosix, {kNothing}},
        // Two bytes of UTF-8 are one column on POSIX, two bytes of a code page two on Windows.
        WrapCase{"Utf8Columns",
                 "\xC3\xA9t\xC3\xA9 \xC3\xA9t\xC3\xA9",
                 7,
                 Host::kPosix,
                 {"\xC3\xA9t\xC3\xA9 \xC3\xA9t\xC3\xA9"}},
        WrapCase{"CodePageColumns",
                 "\xC3\xA9t\xC3\xA9 \xC3\xA9t\xC3\xA9",
                 7,
                 Host::kWindows,
                 {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"}}),
    case_name);

}  // namespace
}  // namespace merivol::recover

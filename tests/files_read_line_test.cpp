/*
 * Checks how the bytes of a file are cut into lines, and that asking for the end or the length
 * does not disturb the reading. A CR ends a line and takes one LF after it along, an LF elsewhere
 * is data, and a 0x1A byte ends the data wherever it stands. A table of byte strings and expected
 * lines covers this, with separate tests for the longest line and the file length.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "errors/failure.h"
#include "files/system_file_services.h"
#include "support/case_names.h"
#include "support/failure_code.h"
#include "support/temp_dir.h"

namespace merivol {
namespace {

using namespace std::string_literals;
using testing::TempDir;

using testing::failure_code;

struct LineCase {
  const char* label;
  std::string bytes;
  std::vector<std::string> lines;
};

// With 127 bytes in front, a CR is byte 128 and its LF byte 129, so a 128-byte block ends between
// them. 32750 bytes is the longest line accepted.
const std::string k127 = std::string(127, 'x');
const std::string k200 = std::string(200, 'y');
const std::string k300 = std::string(300, 'z');
const std::string kLongest = std::string(32750, 'w');

// The literals are split after \x1A because a hex escape takes in every hex digit that follows,
// and A, B and C are such digits. In "A\r\r\nB" the first CR ends "A" and the second, with its LF,
// ends an empty line.
const LineCase kLineCases[] = {
    {"EmptyFile", "", {}},
    {"EndMarkerFirst",
     "\x1A"
     "A\r\n",
     {}},
    {"CrLf", "A\r\nB\r\n", {"A", "B"}},
    {"LastLineUnterminated", "A\r\nB", {"A", "B"}},
    {"CrAlone", "A\rB\r", {"A", "B"}},
    {"EmptyLines", "\r\n\r\nA", {"", "", "A"}},
    {"CrCrLf", "A\r\r\nB", {"A", "", "B"}},
    {"LfAloneIsData", "A\nB\n", {"A\nB\n"}},
    {"LfAfterCrLfIsData", "A\r\n\nB", {"A", "\nB"}},
    {"EndMarkerEndsData",
     "AB\x1A"
     "CD\r\n",
     {"AB"}},
    {"EndMarkerAfterLine",
     "A\r\n\x1A"
     "B\r\n",
     {"A"}},
    {"EndMarkerInSecondBlock",
     k200 + "\x1A"
            "C\r\n",
     {k200}},
    {"NulBytesKept", "A\0B\r\n\0\r\n"s, {"A\0B"s, "\0"s}},
    {"BlanksTabsQuotesKept", " \t\"a, b\" \t\r\n  \r\n", {" \t\"a, b\" \t", "  "}},
    {"CrLfSplitAcrossBlocks", k127 + "\r\nnext", {k127, "next"}},
    {"CrEndsBlockWithoutLf", k127 + "\rnext", {k127, "next"}},
    {"CrCrLfSplitAcrossBlocks", k127 + "\r\r\nnext", {k127, "", "next"}},
    {"LineOf300Bytes", k300 + "\r\n" + k300, {k300, k300}},
    {"LineAtLimit", kLongest + "\r\nnext", {kLongest, "next"}},
    {"LineAtLimitAtEndOfData", kLongest, {kLongest}},
};

class ReadLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(ReadLineTest, ReadsTheLinesThenReadPastEnd) {
  const LineCase& c = GetParam();
  TempDir dir;
  dir.write("config", c.bytes);
  SystemFileServices files;
  files.open_input((dir / "config").string(), 1);

  std::vector<std::string> lines;
  while (!files.at_end(1)) {
    ASSERT_FALSE(files.at_end(1)) << "at_end consumed a byte";
    lines.push_back(files.read_line(1));
    // Stops the loop if at_end never turns true, one line past the expected count.
    ASSERT_LE(lines.size(), c.lines.size() + 1);
  }
  EXPECT_EQ(lines, c.lines);
  EXPECT_TRUE(files.at_end(1));
  EXPECT_EQ(failure_code([&] { files.read_line(1); }), 62u);
}

INSTANTIATE_TEST_SUITE_P(Lines, ReadLineTest, ::testing::ValuesIn(kLineCases), case_name);

TEST(ReadLineLimit, LineOneByteOverTheLimitRaisesLineTooLong) {
  const std::string too_long(32751, 'w');
  // The limit holds however the line ends: by CR and LF, by the end of the file or by the end
  // marker.
  for (const std::string& bytes : {too_long + "\r\n", too_long, too_long + "\x1A"}) {
    TempDir dir;
    dir.write("config", bytes);
    SystemFileServices files;
    files.open_input((dir / "config").string(), 1);
    EXPECT_EQ(failure_code([&] { files.read_line(1); }), 15u) << "file of " << bytes.size();
  }
}

TEST(FileLength, KeepsTheReadingPosition) {
  // Each line takes 102 bytes with its CR and LF, so the second runs over byte 128 and a length
  // query that moved the position would spoil it.
  const std::string line1(100, '1'), line2(100, '2'), line3(100, '3');
  const std::string bytes = line1 + "\r\n" + line2 + "\r\n" + line3 + "\r\n";
  TempDir dir;
  dir.write("config", bytes);
  SystemFileServices files;
  files.open_input((dir / "config").string(), 1);

  EXPECT_EQ(files.read_line(1), line1);
  EXPECT_EQ(files.file_length(1), bytes.size());
  EXPECT_EQ(files.read_line(1), line2);
  EXPECT_EQ(files.file_length(1), bytes.size());
  EXPECT_EQ(files.read_line(1), line3);
  EXPECT_TRUE(files.at_end(1));
}

}  // namespace
}  // namespace merivol

// The help text of each host: it fits an 80-column console or terminal and names what that
// host's user needs.
#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "process/usage.h"
#include "support/case_names.h"

namespace merivol {
namespace {

// Checks the text usage_text returns for a host in two ways: its layout, and the presence of
// phrases that host's table row lists. A UsageCase pairs one Host with its phrases, and the
// instantiation at the end sends both rows through both tests. A further host therefore needs just
// a new row. The tests share no state.
struct UsageCase {
  const char* name;
  Host host;
  std::vector<std::string> mentions;
};

class UsageText : public ::testing::TestWithParam<UsageCase> {};

TEST_P(UsageText, FitsEightyColumnsInPlainAsciiAndEndsItsLastLine) {
  const std::string_view text = usage_text(GetParam().host);
  // The loop below cannot notice a missing final newline, since getline returns the last line
  // either way.
  ASSERT_TRUE(text.ends_with("\n"));
  std::istringstream lines{std::string(text)};
  int number = 0;
  for (std::string line; std::getline(lines, line);) {
    ++number;
    EXPECT_LE(line.size(), 80u) << "line " << number << ": " << line;
    for (const char c : line) {
      // Where char is signed, bytes from 0x80 up are negative and fail the first comparison;
      // elsewhere they fail the second. Tabs and carriage returns fail too.
      EXPECT_TRUE(c >= 0x20 && c < 0x7F)
          << "line " << number << " holds byte " << static_cast<int>(static_cast<unsigned char>(c));
    }
  }
}

TEST_P(UsageText, NamesWhatThisHostsUserNeeds) {
  const std::string_view text = usage_text(GetParam().host);
  for (const std::string& mention : GetParam().mentions) {
    EXPECT_NE(text.find(mention), std::string_view::npos) << mention;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, UsageText,
    ::testing::Values(UsageCase{"Linux",
                                Host::kPosix,
                                {"Usage: merivol [CONFIG-FILE]", "controlling terminal",
                                 "man merivol", "ERRORS", "RECOVERY", "./--help"}},
                      UsageCase{
                          "Windows",
                          Host::kWindows,
                          {"Usage: merivol [CONFIG-FILE]", "/?", "console window",
                           "quotes included", "merivol.txt", "ERRORS", "RECOVERY", ".\\--help"}}),
    case_name);

}  // namespace
}  // namespace merivol

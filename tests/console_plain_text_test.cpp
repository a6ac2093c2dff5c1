// The plain-text copy of the screen written to standard error when there is no terminal.
#include "console/plain_text.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/case_names.h"

namespace merivol {
namespace {

using Rows = std::vector<std::pair<int, std::string>>;

// Writes each text at the start of its row, then leaves the cursor at `cursor`.
void draw(ConsoleScreen& screen, const Rows& rows, CursorPosition cursor) {
  for (const auto& [row, text] : rows) {
    screen.locate(static_cast<std::int16_t>(row), 1);
    screen.write_text(text);
  }
  screen.locate(static_cast<std::int16_t>(cursor.row), static_cast<std::int16_t>(cursor.column));
}

TEST(PlainText, RowsKeepLeadingBlanksAndDropTrailingOnes) {
  ConsoleScreen screen(10, 20);
  draw(screen, {{1, "  a b  "}, {3, "\xC4\xDB"}}, {3, 1});
  EXPECT_EQ(plain_text_rows(screen, 1, 3, GlyphSet::kUtf8), "  a b\n\n─█\n");
  EXPECT_EQ(plain_text_rows(screen, 1, 3, GlyphSet::kAscii), "  a b\n\n-#\n");
}

struct LastRowCase {
  const char* name;
  Rows rows;
  CursorPosition cursor;
  int last_row;
};

class LastRow : public ::testing::TestWithParam<LastRowCase> {};

TEST_P(LastRow, ReachesTheCursorAndEveryDrawnRow) {
  const auto& c = GetParam();
  ConsoleScreen screen(10, 20);
  draw(screen, c.rows, c.cursor);
  EXPECT_EQ(last_row_to_report(screen), c.last_row);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, LastRow,
    ::testing::Values(LastRowCase{"CursorBelowEverything", {{1, "x"}, {6, "y"}}, {7, 1}, 7},
                      LastRowCase{"StoppedAboveDrawnRows", {{1, "x"}, {7, "y"}}, {4, 16}, 7},
                      LastRowCase{"BlankBytesDoNotCount", {{1, "x"}, {8, " \xFF"}}, {2, 1}, 2},
                      LastRowCase{"EmptyScreen", {}, {1, 1}, 1}),
    case_name);

}  // namespace
}  // namespace merivol

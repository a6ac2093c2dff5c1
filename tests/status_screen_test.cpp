// The status screen drawn on the screen model: every text where the picture puts it, in
// its colour, and the cursor where the run leaves it.
#include "app/status_screen.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/break_stop.h"
#include "support/case_names.h"
#include "support/printers.h"
#include "support/status_picture.h"

namespace merivol {
namespace {

// Presenting does nothing, since the tests read cells, cursor and attribute straight from the
// model.
class NoPresenter final : public Presenter {
 public:
  void present() override {}
};

// The glyphs the screen uses, as a code page 437 display shows them.
std::string as_utf8(std::uint8_t byte) {
  static const std::map<std::uint8_t, std::string> kGlyphs = {
      {0xC4, "─"}, {0xF0, "≡"}, {0xD5, "╒"}, {0xCD, "═"}, {0xB8, "╕"}, {0xB5, "╡"},
      {0xC6, "╞"}, {0xB3, "│"}, {0xD4, "╘"}, {0xBE, "╛"}, {0xDB, "█"}};
  if (byte < 0x80) return std::string(1, static_cast<char>(byte));
  const auto glyph = kGlyphs.find(byte);
  // A high byte outside the table reads as "?", so an unexpected glyph shows up as a text
  // mismatch. A new glyph on the screen needs an entry here.
  return glyph == kGlyphs.end() ? "?" : glyph->second;
}

// One row as text, trailing blanks dropped.
std::string row_text(const ConsoleScreen& screen, int row) {
  std::string text;
  for (int column = 1; column <= screen.columns(); ++column) {
    text += as_utf8(screen.cell(row, column).character);
  }
  // For a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is the
  // empty string.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// Members are initialised in the order they are declared, and the view is built from the other
// two, so it has to stay last.
struct Screen {
  explicit Screen(int rows = 25, int columns = 80) : model(rows, columns), view(model, presenter) {}
  ConsoleScreen model;
  NoPresenter presenter;
  StatusScreen view;
};

TEST(StatusScreen, AfterARotationMatchesThePicture) {
  Screen screen;
  screen.view.draw_status_screen();
  screen.view.show_outcome(RunOutcome::rotated(3));
  for (int row = 1; row <= 7; ++row) {
    EXPECT_EQ(row_text(screen.model, row),
              testing::rotated_three_picture()[static_cast<std::size_t>(row - 1)])
        << "row " << row;
  }
  for (int row = 8; row <= 25; ++row) EXPECT_EQ(row_text(screen.model, row), "") << "row " << row;
  EXPECT_EQ(screen.model.cursor(), (CursorPosition{7, 1}));
  EXPECT_EQ(screen.model.attribute(), TextAttribute{0x0F});
}

// The foreground of a run of cells; every background is black.
struct ColourRun {
  int row;
  // Columns count from 1 and both ends belong to the run: {1, 30, 30, 3} is a single cell.
  int first;
  int last;
  int foreground;
};

// Blank cells are checked as well, so a run fails even where a wrong colour would not be visible
// in the text.
void expect_colours(const ConsoleScreen& screen, const std::vector<ColourRun>& runs) {
  for (const auto& run : runs) {
    for (int column = run.first; column <= run.last; ++column) {
      const TextAttribute attribute = screen.cell(run.row, column).attribute;
      EXPECT_EQ(attribute.foreground(), run.foreground) << run.row << "," << column;
      EXPECT_EQ(attribute.background(), 0) << run.row << "," << column;
      EXPECT_FALSE(attribute.blink()) << run.row << "," << column;
    }
  }
}

// Holds only the cells whose colour is the same before and after an outcome. The fields in columns
// 35 to 54 of rows 4 to 6 and the blocks beside row 5 are left out, because show_outcome recolours
// them.
const std::vector<ColourRun> kFrameColours = {
    {1, 22, 29, 3}, {1, 30, 30, 3}, {1, 31, 42, 11}, {1, 43, 51, 3}, {3, 18, 55, 7}, {4, 12, 18, 8},
    {6, 12, 18, 8}, {4, 55, 61, 7}, {6, 55, 61, 7},  {5, 18, 18, 8}, {5, 55, 55, 7}, {7, 18, 55, 8},
    {4, 19, 34, 9}, {5, 24, 34, 9}, {6, 21, 34, 9},  {2, 1, 80, 3},  {25, 1, 80, 3},
};

TEST(StatusScreen, FrameColours) {
  Screen screen;
  screen.view.draw_status_screen();
  expect_colours(screen.model, kFrameColours);
  // Before an outcome the three fields still have foreground 3; this holds only until show_outcome
  // runs, so it is not part of kFrameColours.
  expect_colours(screen.model, {{4, 35, 54, 3}, {5, 35, 54, 3}, {6, 35, 54, 3}});
  EXPECT_EQ(screen.model.cursor(), (CursorPosition{7, 1}));
  EXPECT_EQ(screen.model.attribute(), TextAttribute{0x09});
  for (int row = 4; row <= 6; ++row) EXPECT_EQ(screen.model.cell(row, 36).character, ' ');
}

struct OutcomeCase {
  const char* name;
  RunOutcome outcome;
  std::string count, completion, message;
  // The completion colour is also the one expected of both indicator blocks.
  int completion_colour, message_colour;
  TextAttribute final_attribute;
};

std::ostream& operator<<(std::ostream& out, const OutcomeCase& c) { return out << c.name; }

class Outcome : public ::testing::TestWithParam<OutcomeCase> {};

// Unlike row_text, this keeps trailing blanks, which the check for a blank after each text relies
// on.
std::string cells(const ConsoleScreen& screen, int row, int first, int last) {
  std::string text;
  for (int column = first; column <= last; ++column)
    text += as_utf8(screen.cell(row, column).character);
  return text;
}

TEST_P(Outcome, FillsTheFieldsAndTheIndicatorBlocks) {
  const OutcomeCase& c = GetParam();
  Screen screen;
  screen.view.draw_status_screen();
  screen.view.show_outcome(c.outcome);

  // Texts start at column 36, so the last column is 35 plus the length: "10" ends at 37, and
  // reading on to 38 must give "10 ". The length counts bytes, which equals cells only while the
  // expected texts are ASCII.
  const int count_end = 35 + static_cast<int>(c.count.size());
  const int completion_end = 35 + static_cast<int>(c.completion.size());
  const int message_end = 35 + static_cast<int>(c.message.size());
  EXPECT_EQ(cells(screen.model, 4, 36, count_end + 1), c.count + " ");
  EXPECT_EQ(cells(screen.model, 5, 36, completion_end + 1), c.completion + " ");
  EXPECT_EQ(cells(screen.model, 6, 36, message_end + 1), c.message + " ");
  EXPECT_EQ(cells(screen.model, 5, 12, 17), "██████");
  EXPECT_EQ(cells(screen.model, 5, 56, 61), "██████");
  expect_colours(screen.model, {{4, 36, count_end, 10},
                                {5, 36, completion_end, c.completion_colour},
                                {5, 12, 17, c.completion_colour},
                                {5, 56, 61, c.completion_colour},
                                {6, 36, message_end, c.message_colour}});
  // Checked again after the outcome, to show that filling the fields left the frame's colours
  // alone.
  expect_colours(screen.model, kFrameColours);
  EXPECT_EQ(screen.model.cursor(), (CursorPosition{7, 1}));
  EXPECT_EQ(screen.model.attribute(), c.final_attribute);
}

// RotatedTen covers a count of two digits. In each row the final attribute has the message's
// colour on black, such as 15 and 0x0F.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, Outcome,
    ::testing::Values(
        OutcomeCase{
            "RotatedTwo", RunOutcome::rotated(2), "2", "Successful", "None", 14, 15, {0x0F}},
        OutcomeCase{
            "RotatedTen", RunOutcome::rotated(10), "10", "Successful", "None", 14, 15, {0x0F}},
        OutcomeCase{"TooFewFiles",
                    RunOutcome::too_few_files(),
                    "1",
                    "ERROR",
                    "ONLY 1 FILE!!",
                    4,
                    7,
                    {0x07}},
        OutcomeCase{"NoConfigFile",
                    RunOutcome::no_config_file(),
                    "?",
                    "ERROR",
                    "NO CONFIG FILE!!",
                    4,
                    7,
                    {0x07}}),
    case_name);

// The layout needs 7 rows and 61 columns. On a smaller screen the first position off it
// fails, at the site man/merivol.1 names for that size (written out, not taken from the
// program, so that a wrong number shows); with 56 to 60 columns or 7 rows the run ends
// normally.
struct SmallCase {
  std::string_view label;
  int rows;
  int columns;
  std::optional<ProgramCounter> failing_site;  // nothing: the run ends normally
};

class SmallScreen : public ::testing::TestWithParam<SmallCase> {};

TEST_P(SmallScreen, FailsAtTheFirstPositionOffTheScreen) {
  const SmallCase& c = GetParam();
  Screen screen{c.rows, c.columns};
  std::optional<RunTimeError> failure;
  // Both calls belong in the try block, as either can run off the screen. With 55 columns the
  // frame still fits, its right edge being column 55, and it is the right block starting at column
  // 56 that fails in show_outcome.
  try {
    screen.view.draw_status_screen();
    screen.view.show_outcome(RunOutcome::rotated(3));
  } catch (const RunTimeError& error) {
    // Copied out of the handler so that the checks below can tell a failure from a normal end.
    failure = error;
  }
  if (!c.failing_site) {
    EXPECT_EQ(failure, std::nullopt);
    return;
  }
  // Stops the test here when nothing was thrown, since the next lines dereference the optional.
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->code, ErrorCode::kIllegalArgument);
  EXPECT_EQ(failure->program_counter, *c.failing_site);
}

// Sizes next to each other pin the exact edge. In row 1 a colour run starts at column 22 and
// another at 31, so 21 and 30 columns each stop just short of one and fail at different sites.
// Columns 40 and 54 share a site because the same position is the first to miss both.
INSTANTIATE_TEST_SUITE_P(
    Sizes, SmallScreen,
    ::testing::Values(SmallCase{"Columns21", 25, 21, 331}, SmallCase{"Columns30", 25, 30, 350},
                      SmallCase{"Rows2", 2, 80, 376}, SmallCase{"Rows3", 3, 80, 402},
                      SmallCase{"Rows4", 4, 80, 428}, SmallCase{"Rows5", 5, 80, 428},
                      SmallCase{"Columns40", 25, 40, 441}, SmallCase{"Columns54", 25, 54, 441},
                      SmallCase{"Rows6", 6, 80, 532}, SmallCase{"Columns55", 25, 55, 3306},
                      SmallCase{"Columns56", 25, 56, std::nullopt},
                      SmallCase{"Rows7", 7, 80, std::nullopt}),
    case_name);

TEST(StatusScreen, ABreakBeforeTheOutcomeLeavesTheFieldsBlank) {
  Screen screen;
  screen.view.draw_status_screen();
  // The break has to be requested between the two calls: the frame is then complete, and
  // show_outcome must throw before it writes a field or a block.
  screen.model.request_break();
  EXPECT_THROW(screen.view.show_outcome(RunOutcome::rotated(3)), BreakStop);
  EXPECT_EQ(row_text(screen.model, 4),
            "           ══════╡Files to Rotate:                    ╞══════");
  EXPECT_EQ(screen.model.cell(5, 36).character, ' ');
  // Column 12 is the first cell of the left indicator block, so a blank here means the block was
  // not drawn either.
  EXPECT_EQ(screen.model.cell(5, 12).character, ' ');
}

}  // namespace
}  // namespace merivol

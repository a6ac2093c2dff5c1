/*
 * Runs a ConsoleScreen through short scripts of calls and checks the cells, colour attributes,
 * cursor and pending scroll it ends up with. Most checks are table driven: a case holds a list of
 * deferred operations or colour steps, the test body replays them on a fresh 25 by 80 screen, and
 * the result is compared with literals from the table. Order within a case matters, since its
 * steps share one screen and build on the state left by the steps before. Refused arguments must
 * raise RunTimeError, and a pending break request must come out of print_line as BreakStop.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "console/break_stop.h"
#include "console/console_screen.h"
#include "errors/failure.h"
#include "support/case_names.h"

namespace merivol {
namespace {

using Operation = std::function<void(ConsoleScreen&)>;

// Returns the call as a closure to be replayed later, so the arguments are captured by value: they
// are gone by the time the test runs it. Taking int lets the tables use plain literals, with the
// narrowing kept here.
Operation locate(int row, int column) {
  return [=](ConsoleScreen& s) {
    s.locate(static_cast<std::int16_t>(row), static_cast<std::int16_t>(column));
  };
}
Operation print_line(std::string text) {
  return [=](ConsoleScreen& s) { s.print_line(text); };
}
Operation write_text(std::string text) {
  return [=](ConsoleScreen& s) { s.write_text(text); };
}
Operation end_line() {
  return [](ConsoleScreen& s) { s.end_line(); };
}
// Sets both colours in one call; the form that leaves the background out is exercised by ColorStep
// instead.
Operation colors(int foreground, int background) {
  return [=](ConsoleScreen& s) {
    s.set_colors(static_cast<std::int16_t>(foreground), static_cast<std::int16_t>(background));
  };
}
Operation clear_screen() {
  return [](ConsoleScreen& s) { s.clear_screen(); };
}

// `length` bytes "0123456789012...".
std::string digits(int length) {
  std::string text;
  // The pattern repeats every ten bytes, so text shifted by a few cells shows up as a mismatch.
  // For example, digits(81).substr(6) begins with '6', the byte that follows the six that fit in
  // columns 75 to 80.
  for (int i = 0; i < length; ++i) text += static_cast<char>('0' + i % 10);
  return text;
}

// Bytes expected from (row, column) on, in `attribute` when given.
struct Span {
  int row;
  int column;
  // Has to fit on its row, because the check only counts columns upward and does not wrap to the
  // next row.
  std::string bytes;
  std::optional<std::uint8_t> attribute = std::nullopt;
};

// One script with the state expected after it. Rows named in neither spans nor blank_rows are not
// checked, so a case must list each row it cares about.
struct ScreenCase {
  std::string name;
  std::vector<Operation> operations;
  std::vector<Span> spans;      // cells that must hold these bytes
  std::vector<int> blank_rows;  // rows that must be all blanks
  CursorPosition cursor;
  // True when the last cell of the screen has been filled and the scroll this calls for is still
  // pending. The cursor then already reads 25,1 although nothing has moved.
  bool at_phantom = false;
  std::optional<std::uint8_t> blank_attribute = std::nullopt;  // of the blank rows
};

class ScreenOperations : public ::testing::TestWithParam<ScreenCase> {};

// Replays the script first and looks at the screen only once, at the end, so a case that needs an
// intermediate state checked has to be split in two.
TEST_P(ScreenOperations, CellsAndCursor) {
  const ScreenCase& c = GetParam();
  // The tables and the blank-row loop below rely on this size.
  ConsoleScreen screen(25, 80);
  for (const Operation& operation : c.operations) operation(screen);

  for (const Span& span : c.spans) {
    for (std::size_t i = 0; i < span.bytes.size(); ++i) {
      const int column = span.column + static_cast<int>(i);
      const Cell& cell = screen.cell(span.row, column);
      // Plain char may be signed, so without the cast a byte such as 0xFF would compare as -1 and
      // never match the cell.
      EXPECT_EQ(cell.character, static_cast<std::uint8_t>(span.bytes[i]))
          << "row " << span.row << " column " << column;
      if (span.attribute) {
        EXPECT_EQ(cell.attribute.value, *span.attribute)
            << "row " << span.row << " column " << column;
      }
    }
  }
  for (int row : c.blank_rows) {
    for (int column = 1; column <= 80; ++column) {
      const Cell& cell = screen.cell(row, column);
      // An assertion rather than an expectation: a row that is wrong throughout would otherwise
      // report 80 failures. It also ends the test, so the cursor is not checked after it.
      ASSERT_EQ(cell.character, 0x20) << "row " << row << " column " << column;
      if (c.blank_attribute) {
        ASSERT_EQ(cell.attribute.value, *c.blank_attribute) << "row " << row;
      }
    }
  }
  EXPECT_EQ(screen.cursor(), c.cursor)
      << "cursor " << screen.cursor().row << "," << screen.cursor().column;
  EXPECT_EQ(screen.at_phantom(), c.at_phantom);
}

// Markers on rows 1 and 24 show where a scroll moved the screen.
const std::vector<Operation> kMarked = {colors(7, 0),      clear_screen(), locate(1, 1),
                                        write_text("top"), locate(24, 1),  write_text("mark"),
                                        colors(14, 1)};

// Puts the markers in front of the case's own steps. They are drawn in 0x07, and the current
// attribute is then 0x1E (14 + 1 * 16), which tells cells written or blanked later from the older
// ones.
std::vector<Operation> marked_then(std::vector<Operation> more) {
  std::vector<Operation> all = kMarked;
  all.insert(all.end(), more.begin(), more.end());
  return all;
}

// From column 75 six cells are left: 10 bytes move down to row 5 whole, while 81 bytes fit no row
// and so start in place, 6 on row 4 and 75 on row 5. An exact 80 bytes wrap to the next row, and
// the line end then moves one further, hence row 7 from row 5, or two scrolls at the bottom with
// "mark" going from 24 to 22. A deferred scroll is carried out by the next non-empty write or
// end_line, and dropped by locate or clear_screen. Strings holding a zero byte need their explicit
// length.
INSTANTIATE_TEST_SUITE_P(
    Model, ScreenOperations,
    ::testing::Values(
        ScreenCase{"clear_in_current_attribute",
                   {colors(3, 0), locate(9, 9), clear_screen()},
                   {},
                   {1, 12, 25},
                   {1, 1},
                   false,
                   0x03},
        ScreenCase{"seven_bytes_at_4_55",
                   {locate(4, 55), print_line("1234567")},
                   {{4, 55, "1234567", 0x07}, {4, 62, " "}},
                   {5},
                   {5, 1}},
        ScreenCase{"fit_check_moves_short_text_down",
                   {locate(4, 75), print_line(digits(10))},
                   {{5, 1, digits(10)}},
                   {4, 6},
                   {6, 1}},
        ScreenCase{"text_longer_than_a_row_stays",
                   {locate(4, 75), print_line(digits(81))},
                   {{4, 75, digits(6)}, {5, 1, digits(81).substr(6)}, {5, 76, " "}},
                   {3, 6},
                   {6, 1}},
        ScreenCase{"hundred_bytes_wrap",
                   {print_line(digits(100))},
                   {{1, 1, digits(80)}, {2, 1, digits(100).substr(80)}, {2, 21, " "}},
                   {3},
                   {3, 1}},
        ScreenCase{"exact_row_leaves_next_row_alone",
                   {locate(5, 1), print_line(digits(80))},
                   {{5, 1, digits(80)}},
                   {4, 6, 7},
                   {7, 1}},
        ScreenCase{"short_text_at_bottom_scrolls_once",
                   marked_then({locate(25, 1), print_line("abc")}),
                   {{1, 1, "   "}, {23, 1, "mark", 0x07}, {24, 1, "abc", 0x1E}},
                   {25},
                   {25, 1},
                   false,
                   0x1E},
        ScreenCase{"exact_fit_at_bottom_scrolls_twice",
                   marked_then({locate(25, 1), print_line(digits(80))}),
                   {{22, 1, "mark"}, {23, 1, digits(80), 0x1E}},
                   {24, 25},
                   {25, 1},
                   false,
                   0x1E},
        ScreenCase{"last_cell_defers_the_scroll",
                   marked_then({locate(25, 71), write_text(digits(10))}),
                   {{1, 1, "top"}, {24, 1, "mark"}, {25, 71, digits(10)}},
                   {},
                   {25, 1},
                   true},
        ScreenCase{"next_write_scrolls_first",
                   marked_then({locate(25, 71), write_text(digits(10)), write_text("x")}),
                   {{1, 1, "   "}, {23, 1, "mark"}, {24, 71, digits(10)}, {25, 1, "x "}},
                   {},
                   {25, 2}},
        ScreenCase{"empty_write_keeps_deferred_scroll",
                   marked_then({locate(25, 71), write_text(digits(10)), write_text("")}),
                   {{24, 1, "mark"}, {25, 71, digits(10)}},
                   {},
                   {25, 1},
                   true},
        ScreenCase{"end_line_after_wrap_scrolls_twice",
                   marked_then({locate(25, 71), write_text(digits(10)), end_line()}),
                   {{22, 1, "mark"}, {23, 71, digits(10)}},
                   {24, 25},
                   {25, 1}},
        ScreenCase{
            "locate_drops_the_deferred_scroll",
            marked_then({locate(25, 71), write_text(digits(10)), locate(2, 2), write_text("y")}),
            {{1, 1, "top"}, {2, 2, "y"}, {24, 1, "mark"}, {25, 71, digits(10)}},
            {},
            {2, 3}},
        ScreenCase{"clear_drops_the_deferred_scroll",
                   marked_then({locate(25, 71), write_text(digits(10)), clear_screen()}),
                   {},
                   {1, 24, 25},
                   {1, 1},
                   false,
                   0x1E},
        ScreenCase{"write_text_wraps_without_end_line",
                   {locate(3, 79), write_text("abc")},
                   {{3, 79, "ab"}, {4, 1, "c "}},
                   {},
                   {4, 2}},
        ScreenCase{"control_bytes_are_glyphs",
                   {locate(3, 5), print_line("\x07\x0A\x0D")},
                   {{3, 5, "\x07\x0A\x0D"}, {3, 8, " "}},
                   {4},
                   {4, 1}},
        ScreenCase{"every_byte_is_one_cell",
                   {locate(1, 1), write_text(std::string("\x00\x1A\x7F\xFF", 4))},
                   {{1, 1, std::string("\x00\x1A\x7F\xFF", 4)}},
                   {},
                   {1, 5}},
        ScreenCase{
            "empty_print_line_only_ends_it", {locate(3, 10), print_line("")}, {}, {3}, {4, 1}}),
    case_name);

// One set_colors call and the attribute after it; `refused` calls must raise code 5.
struct ColorStep {
  int foreground;
  // When empty, the one-argument set_colors is called and the background must stay as it was.
  std::optional<int> background;
  // Checked after refused calls too, since a refusal can come after part of the change has been
  // made.
  std::uint8_t attribute_after;
  bool refused = false;
};

struct ColorCase {
  std::string name;
  std::vector<ColorStep> steps;
};

class SetColors : public ::testing::TestWithParam<ColorCase> {};

// All steps share one screen, so each expected attribute depends on the steps before it.
TEST_P(SetColors, SetAttribute) {
  ConsoleScreen screen(25, 80);
  // The tables start from 7 on 0; with another starting attribute, steps that keep a colour would
  // be judged wrongly.
  ASSERT_EQ(screen.attribute().value, 0x07);
  int step_number = 0;
  for (const ColorStep& step : GetParam().steps) {
    ++step_number;
    const auto fg = static_cast<std::int16_t>(step.foreground);
    try {
      if (step.background) {
        screen.set_colors(fg, static_cast<std::int16_t>(*step.background));
      } else {
        screen.set_colors(fg);
      }
      // Reached only when set_colors did not throw, so a step marked refused fails here if it was
      // accepted.
      EXPECT_FALSE(step.refused) << "step " << step_number;
    } catch (const RunTimeError& failure) {
      EXPECT_TRUE(step.refused) << "step " << step_number;
      EXPECT_EQ(failure.code, ErrorCode::kIllegalArgument);
    }
    EXPECT_EQ(screen.attribute().value, step.attribute_after) << "step " << step_number;
  }
}

// The attribute is the foreground's low four bits, plus 16 times the background's low three, plus
// 0x80 for foregrounds 16 to 31. So 20 on 0 gives 0x84, and 3 on 9 gives 0x13. The foreground is
// checked and applied first: from 0x2C, the call (3, 16) is refused but leaves 0x23, while (40, 0)
// changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Model, SetColors,
    ::testing::Values(
        ColorCase{"worked_values",
                  {{3, 0, 0x03}, {11, std::nullopt, 0x0B}, {20, std::nullopt, 0x84}, {3, 9, 0x13}}},
        ColorCase{"foreground_out_of_range",
                  {{3, 0, 0x03}, {32, std::nullopt, 0x03, true}, {-1, std::nullopt, 0x03, true}}},
        ColorCase{"background_refused_after_foreground_applied",
                  {{12, 2, 0x2C}, {3, 16, 0x23, true}, {5, -1, 0x25, true}}},
        ColorCase{"refused_foreground_leaves_background_alone",
                  {{1, 4, 0x41}, {40, 0, 0x41, true}}},
        ColorCase{"blink_does_not_survive_a_plain_foreground",
                  {{31, 7, 0xFF}, {15, std::nullopt, 0x7F}}},
        ColorCase{"bright_backgrounds_show_as_dark", {{0, 15, 0x70}, {0, 8, 0x00}}}),
    case_name);

struct LocateCase {
  int row;
  int column;
  bool valid;
};

// GoogleTest finds this by argument-dependent lookup and uses it in failure messages in place of a
// dump of the struct's bytes.
void PrintTo(const LocateCase& c, std::ostream* out) {
  *out << "row " << c.row << ", column " << c.column;
}

// Row25_Column80; a minus sign is spelt out: Row5_ColumnMinus32768.
std::string locate_name(const ::testing::TestParamInfo<LocateCase>& info) {
  // GoogleTest accepts only letters, digits and underscores in a test name. Negating -32768 is
  // fine here because n is an int, not a 16-bit value.
  const auto number = [](int n) {
    return n < 0 ? "Minus" + std::to_string(-n) : std::to_string(n);
  };
  return "Row" + number(info.param.row) + "_Column" + number(info.param.column);
}

class Locate : public ::testing::TestWithParam<LocateCase> {};

TEST_P(Locate, AcceptsOnlyPositionsOnTheScreen) {
  const LocateCase& c = GetParam();
  ConsoleScreen screen(25, 80);
  // Start from a pending deferred wrap: a refused locate must keep it.
  screen.locate(25, 80);
  // Filling the bottom right cell is what leaves the scroll pending.
  screen.write_text("z");
  ASSERT_TRUE(screen.at_phantom());
  const CursorPosition before = screen.cursor();
  try {
    screen.locate(static_cast<std::int16_t>(c.row), static_cast<std::int16_t>(c.column));
    EXPECT_TRUE(c.valid);
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(screen.cursor(), (CursorPosition{c.row, c.column}));
    EXPECT_FALSE(screen.at_phantom());
  } catch (const RunTimeError& failure) {
    EXPECT_FALSE(c.valid);
    EXPECT_EQ(failure.code, ErrorCode::kIllegalArgument);
    EXPECT_EQ(screen.cursor(), before);
    EXPECT_TRUE(screen.at_phantom());
  }
  // Holds for accepted and refused positions alike: had the pending scroll been carried out, the
  // 'z' would now be on row 24.
  EXPECT_EQ(screen.cell(25, 80).character, 'z');
}

// Two opposite corners, then one step outside each edge, then negative values down to the lowest
// 16-bit one.
INSTANTIATE_TEST_SUITE_P(Model, Locate,
                         ::testing::Values(LocateCase{25, 80, true}, LocateCase{1, 1, true},
                                           LocateCase{0, 1, false}, LocateCase{26, 1, false},
                                           LocateCase{1, 0, false}, LocateCase{1, 81, false},
                                           LocateCase{-1, 5, false}, LocateCase{5, -32768, false}),
                         locate_name);

// Registers under the suite name Locate, while the parameterised cases run as Model/Locate, so the
// two do not clash.
TEST(Locate, LimitsFollowTheScreenSize) {
  ConsoleScreen narrow(50, 40);
  EXPECT_NO_THROW(narrow.locate(50, 40));
  // Column 55 would be valid on an 80-column screen, and row 50 above would not be on a 25-row
  // one, so fixed limits would fail either way.
  EXPECT_THROW(narrow.locate(4, 55), RunTimeError);
  EXPECT_THROW(narrow.locate(51, 1), RunTimeError);
}

class BreakCheck : public ::testing::Test {
 protected:
  // Declared before screen so that it is initialised before the callback that increments it can
  // exist.
  int discards = 0;
  // The cursor starts at 3,4 rather than the corner, so the tests can see that a stopped
  // print_line has not moved it. The callback counts how often pending input would be discarded.
  ConsoleScreen screen{25, 80, CursorPosition{3, 4}, [this] { ++discards; }};
};

// Taking the request clears it and runs the discard callback once, before any cell or the cursor
// changes.
TEST_F(BreakCheck, PendingBreakStopsPrintLineBeforeItWrites) {
  screen.request_break();
  EXPECT_THROW(screen.print_line("abc"), BreakStop);
  EXPECT_EQ(discards, 1);
  EXPECT_FALSE(screen.break_request().load());
  EXPECT_EQ(screen.cell(3, 4).character, 0x20);
  EXPECT_EQ(screen.cursor(), (CursorPosition{3, 4}));

  // The request was taken: the next line is written.
  screen.print_line("abc");
  EXPECT_EQ(screen.cell(3, 4).character, 'a');
  EXPECT_EQ(discards, 1);
}

// Of the operations tried here, only print_line acts on a request; the others must neither throw,
// clear it nor discard anything.
TEST_F(BreakCheck, OtherOperationsLeaveTheRequestPending) {
  screen.request_break();
  screen.write_text("x");
  screen.end_line();
  screen.clear_screen();
  screen.set_colors(3, 0);
  screen.locate(2, 2);
  EXPECT_TRUE(screen.break_request().load());
  EXPECT_EQ(discards, 0);
  // An empty line is enough to take the request, so the check must not depend on there being text
  // to write.
  EXPECT_THROW(screen.print_line(""), BreakStop);
}

}  // namespace
}  // namespace merivol

// The renderer's bytes fed into libvterm, an in-process terminal emulator: after every
// present the emulator must show exactly the screen model, glyphs and colours.
#include "console/terminal_renderer.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/status_screen.h"
#include "console/glyphs.h"
#include "support/case_names.h"

namespace merivol {
namespace {

// What the emulator shows in one cell. Colours are PC colour numbers, -1 for the
// terminal's default colour.
struct ShownCell {
  std::string glyph;
  int foreground;
  int background;
  bool blink;
  friend bool operator==(const ShownCell&, const ShownCell&) = default;
};

std::ostream& operator<<(std::ostream& out, const ShownCell& c) {
  return out << "'" << c.glyph << "' fg " << c.foreground << " bg " << c.background
             << (c.blink ? " blink" : "");
}

std::string utf8(std::uint32_t code) {
  std::string s;
  if (code < 0x80) {
    s += static_cast<char>(code);
  } else if (code < 0x800) {
    s += static_cast<char>(0xC0 | (code >> 6));
    s += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    s += static_cast<char>(0xE0 | (code >> 12));
    s += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (code >> 18));
    s += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (code & 0x3F));
  }
  return s;
}

// ANSI colour bits are 1 red, 2 green, 4 blue; PC bits 1 blue, 2 green, 4 red.
int pc_colour(const VTermColor& colour) {
  if (VTERM_COLOR_IS_DEFAULT_FG(&colour) || VTERM_COLOR_IS_DEFAULT_BG(&colour)) return -1;
  if (!VTERM_COLOR_IS_INDEXED(&colour) || colour.indexed.idx > 15) return -2;
  const int index = colour.indexed.idx;
  const int ansi = index & 7;
  return (((ansi & 1) << 2) | (ansi & 2) | ((ansi & 4) >> 2)) | (index & 8);
}

class Emulator {
 public:
  Emulator(int rows, int columns) : rows_(rows), columns_(columns) {
    vt_ = vterm_new(rows, columns);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    callbacks_.settermprop = [](VTermProp prop, VTermValue* value, void* user) {
      if (prop == VTERM_PROP_CURSORVISIBLE) static_cast<Emulator*>(user)->visible_ = value->boolean;
      return 1;
    };
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    vterm_screen_reset(screen_, 1);
  }
  ~Emulator() { vterm_free(vt_); }
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  void feed(std::string_view bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

  ShownCell cell(int row, int column) const {
    VTermScreenCell c{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &c);
    std::string glyph;
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && c.chars[i] != 0; ++i) glyph += utf8(c.chars[i]);
    if (glyph.empty()) glyph = " ";  // an erased cell
    if (c.width != 1) glyph += "<wide>";
    return {glyph, pc_colour(c.fg), pc_colour(c.bg), c.attrs.blink != 0};
  }
  CursorPosition cursor() const {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return {pos.row + 1, pos.col + 1};
  }
  bool cursor_visible() const { return visible_; }
  int rows() const { return rows_; }
  int columns() const { return columns_; }

 private:
  int rows_;
  int columns_;
  VTerm* vt_;
  VTermScreen* screen_;
  VTermScreenCallbacks callbacks_{};
  bool visible_ = true;
};

ShownCell expected_cell(const Cell& cell, const RenderOptions& options) {
  const std::string glyph_text(glyph(options.glyphs, cell.character));
  if (!options.color) return {glyph_text, -1, -1, false};
  return {glyph_text, cell.attribute.foreground(), cell.attribute.background(),
          cell.attribute.blink()};
}

::testing::AssertionResult shows_model(const Emulator& emulator, const ConsoleScreen& screen,
                                       const RenderOptions& options) {
  int wrong = 0;
  auto result = ::testing::AssertionFailure();
  for (int row = 1; row <= screen.rows(); ++row) {
    for (int column = 1; column <= screen.columns(); ++column) {
      const ShownCell want = expected_cell(screen.cell(row, column), options);
      const ShownCell got = emulator.cell(row, column);
      if (got == want) continue;
      if (++wrong <= 5) {
        result << "\n  " << row << "," << column << ": shows " << got << ", model " << want;
      }
    }
  }
  if (wrong == 0) return ::testing::AssertionSuccess();
  return result << "\n  " << wrong << " cells differ";
}

bool has_sgr(std::string_view bytes) {
  for (std::size_t at = bytes.find("\x1b["); at != std::string_view::npos;
       at = bytes.find("\x1b[", at + 1)) {
    std::size_t end = at + 2;
    while (end < bytes.size() && (std::isdigit(static_cast<unsigned char>(bytes[end])) ||
                                  bytes[end] == ';' || bytes[end] == '?')) {
      ++end;
    }
    if (end < bytes.size() && bytes[end] == 'm') return true;
  }
  return false;
}

bool all_ascii(std::string_view bytes) {
  for (char c : bytes) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

using Draw = std::function<void(ConsoleScreen&)>;

// One model state, presented and checked; the byte limits and contents apply to what that
// present sent.
struct Step {
  Draw draw;
  std::optional<std::size_t> max_bytes = std::nullopt;
  std::vector<std::string> must_contain = {};
  std::vector<std::string> must_not_contain = {};
};

struct RenderCase {
  std::string name;
  std::vector<Step> steps;
  RenderOptions options = {};
  bool emulator_autowrap_off = false;
  int rows = 25;
  int columns = 80;
};

std::string repeated(char c, int count) { return std::string(static_cast<std::size_t>(count), c); }

Draw fill_screen_with(char c) {
  return [=](ConsoleScreen& s) {
    s.set_colors(7, 0);
    s.clear_screen();
    s.write_text(repeated(c, s.rows() * s.columns()));
    s.locate(1, 1);
  };
}

Draw cleared_in(int foreground, int background) {
  return [=](ConsoleScreen& s) {
    s.set_colors(static_cast<std::int16_t>(foreground), static_cast<std::int16_t>(background));
    s.clear_screen();
  };
}

Draw text_at(int row, int column, std::string text, int foreground = 7, int background = 0) {
  return [=](ConsoleScreen& s) {
    s.set_colors(static_cast<std::int16_t>(foreground), static_cast<std::int16_t>(background));
    s.locate(static_cast<std::int16_t>(row), static_cast<std::int16_t>(column));
    s.write_text(text);
  };
}

Draw all_of(std::vector<Draw> draws) {
  return [=](ConsoleScreen& s) {
    for (const Draw& d : draws) d(s);
  };
}

Draw every_byte() {
  return [](ConsoleScreen& s) {
    s.set_colors(7, 0);
    s.clear_screen();
    s.locate(2, 1);
    std::string bytes;
    for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
    s.write_text(bytes);
  };
}

// Every foreground on every background, and each of them blinking.
Draw every_attribute() {
  return [](ConsoleScreen& s) {
    for (int background = 0; background < 8; ++background) {
      for (int foreground = 0; foreground < 32; ++foreground) {
        s.set_colors(static_cast<std::int16_t>(foreground), static_cast<std::int16_t>(background));
        s.locate(static_cast<std::int16_t>(background + 1),
                 static_cast<std::int16_t>(foreground + 1));
        s.write_text(foreground % 2 ? "A" : " ");
      }
    }
  };
}

const RenderOptions kAscii{.color = true, .glyphs = GlyphSet::kAscii};
const RenderOptions kNoColour{.color = false, .glyphs = GlyphSet::kUtf8};

class Renderer : public ::testing::TestWithParam<RenderCase> {};

TEST_P(Renderer, MatchesTheModel) {
  const RenderCase& c = GetParam();
  ConsoleScreen screen(c.rows, c.columns);
  TerminalRenderer renderer(c.rows, c.columns, c.options);
  Emulator emulator(c.rows, c.columns);
  if (c.emulator_autowrap_off) emulator.feed("\x1b[?7l");

  int step_number = 0;
  for (const Step& step : c.steps) {
    SCOPED_TRACE("step " + std::to_string(++step_number));
    step.draw(screen);
    const std::string out = renderer.present(screen);
    emulator.feed(out);
    EXPECT_TRUE(shows_model(emulator, screen, c.options));
    EXPECT_FALSE(emulator.cursor_visible());
    if (step.max_bytes) {
      EXPECT_LE(out.size(), *step.max_bytes);
    }
    for (const std::string& s : step.must_contain) {
      EXPECT_NE(out.find(s), std::string::npos) << s;
    }
    for (const std::string& s : step.must_not_contain) {
      EXPECT_EQ(out.find(s), std::string::npos) << s;
    }
    if (!c.options.color) {
      EXPECT_FALSE(has_sgr(out));
    }
    if (c.options.glyphs == GlyphSet::kAscii) {
      EXPECT_TRUE(all_ascii(out));
    }
  }

  const std::string last = renderer.finish(screen);
  emulator.feed(last);
  EXPECT_TRUE(shows_model(emulator, screen, c.options));
  EXPECT_EQ(emulator.cursor(), screen.cursor());
  EXPECT_TRUE(emulator.cursor_visible());
  if (!c.options.color) {
    EXPECT_FALSE(has_sgr(last));
  }
}

const Draw kNothing = [](ConsoleScreen&) {};

INSTANTIATE_TEST_SUITE_P(
    States, Renderer,
    ::testing::Values(
        RenderCase{"untouched_screen", {{kNothing}}},
        RenderCase{
            "mostly_blank_screen_is_erased_first",
            {{all_of({cleared_in(3, 1), text_at(1, 22, "MERIVOL", 11, 1)}), 60, {"\x1b[2J"}}}},
        RenderCase{"blanks_split_evenly_between_two_colours",
                   {{all_of({cleared_in(7, 1), text_at(13, 41, std::string(1000, ' '), 7, 4)}),
                     1100,
                     {"\x1b[2J"}}}},
        RenderCase{"full_screen_is_drawn_without_erase",
                   {{fill_screen_with('x'), 2200, {}, {"\x1b[2J"}}}},
        RenderCase{"only_changed_cells_are_sent",
                   {{fill_screen_with('x')},
                    {text_at(12, 40, "y"), 12, {"y"}, {"x", "\x1b[2J"}},
                    {kNothing, 0}}},
        RenderCase{"clear_after_a_full_screen",
                   {{fill_screen_with('x')},
                    {all_of({cleared_in(1, 4), text_at(5, 5, "hi", 1, 4)}), 40, {"\x1b[2J"}}}},
        RenderCase{"only_the_changed_colour_component_is_sent",
                   {{all_of({cleared_in(3, 0), text_at(1, 1, "a", 3, 0)})},
                    {text_at(1, 2, "b", 11, 0), 8, {"\x1b[96mb"}}}},
        RenderCase{"every_attribute", {{every_attribute()}}},
        RenderCase{
            "blink_on_and_off",
            {{all_of({text_at(3, 3, "blink", 20, 1), text_at(3, 9, "steady", 4, 1)}), {}, {"5"}},
             {text_at(3, 3, "still", 28, 1), {}, {}, {"\x1b[25"}}}},
        RenderCase{"blinking_blank_screen", {{cleared_in(18, 6)}}},
        RenderCase{"every_glyph_in_utf8", {{every_byte()}}},
        RenderCase{"every_glyph_in_ascii", {{every_byte()}}, kAscii},
        RenderCase{"colour_off", {{every_attribute()}, {every_byte()}}, kNoColour},
        RenderCase{
            "gaps_on_one_row",
            {{all_of({text_at(2, 1, "a"), text_at(2, 3, "b"), text_at(2, 6, "c", 12),
                      text_at(2, 40, "d", 12), text_at(2, 42, "e", 3)})},
             {all_of({text_at(2, 2, "X"), text_at(2, 4, "Y"), text_at(2, 41, "Z", 12)}), 25}}},
        RenderCase{
            "moving_back_along_a_row",
            {{text_at(6, 70, "right")}, {all_of({text_at(6, 10, "left"), text_at(6, 75, "!")})}}},
        RenderCase{"text_in_the_last_column",
                   {{all_of({text_at(3, 78, "abc"), text_at(4, 1, "def"), text_at(25, 79, "YZ")})},
                    {all_of({text_at(25, 1, "q"), text_at(24, 80, "w")})}}},
        RenderCase{"text_in_the_last_column_without_autowrap",
                   {{all_of({text_at(3, 78, "abc"), text_at(4, 1, "def"), text_at(25, 79, "YZ")})},
                    {all_of({text_at(25, 1, "q"), text_at(24, 80, "w")})}},
                   {},
                   true},
        RenderCase{"scrolled_screen",
                   {{all_of({text_at(1, 1, "one"), text_at(2, 1, "two")})}, {[](ConsoleScreen& s) {
                      s.locate(25, 1);
                      s.print_line("scrolls");
                    }}}},
        RenderCase{"forty_columns", {{every_byte()}}, {}, false, 50, 40},
        // 67 columns: rows start off the word and block edges the renderer compares by.
        RenderCase{"single_changes_off_the_comparison_edges",
                   {{fill_screen_with('x')},
                    {all_of({text_at(1, 4, "a"), text_at(1, 5, "b"), text_at(1, 64, "c"),
                             text_at(1, 65, "d"), text_at(2, 1, "e"), text_at(4, 66, "f"),
                             text_at(7, 67, "g")}),
                     60,
                     {"a", "b", "c", "d", "e", "f", "g"},
                     {"x"}}},
                   {},
                   false,
                   7,
                   67},
        // Another byte of the same glyph in the same colours changes nothing on the terminal.
        RenderCase{"blank_bytes_are_not_sent_again",
                   {{text_at(2, 1, "a")}, {text_at(3, 1, std::string("\x00\xFF", 2)), 0}}},
        RenderCase{"ascii_lookalikes_are_not_sent_again",
                   {{text_at(2, 1, "-=|+#?")}, {text_at(2, 1, "\xC4\xCD\xB3\xC5\xDB\x01"), 0}},
                   kAscii}),
    case_name);

// Handed back below the text: the cursor at column 1 of the row below the lowest row that
// shows anything, where a shell that writes no line ending first puts its prompt. When that
// row is past the bottom the terminal scrolls one line, as a line ending would. The model is
// the same either way.
struct HandOverCase {
  std::string name;
  Draw draw;
  bool present_first;  // a frame before the one that hands the terminal back
  CursorPosition cursor;
  int scrolled_rows;  // how far the terminal's picture is moved up against the model
};

// Rows 1 to 7 as the status screen fills them, and the model's cursor left elsewhere.
Draw frame_then_cursor_at(int row, int column) {
  return all_of({cleared_in(3, 0), text_at(1, 22, "banner", 3), text_at(7, 18, "bottom edge", 8),
                 [=](ConsoleScreen& s) {
                   s.locate(static_cast<std::int16_t>(row), static_cast<std::int16_t>(column));
                 }});
}

class HandingBack : public ::testing::TestWithParam<HandOverCase> {};

TEST_P(HandingBack, PutsTheCursorBelowTheText) {
  const HandOverCase& c = GetParam();
  ConsoleScreen screen(25, 80);
  TerminalRenderer renderer(25, 80, {.hand_over_place = HandOverPlace::kBelowTheText});
  Emulator emulator(25, 80);
  c.draw(screen);
  const CursorPosition model_cursor = screen.cursor();
  if (c.present_first) emulator.feed(renderer.present(screen));

  emulator.feed(renderer.finish(screen));

  EXPECT_EQ(emulator.cursor(), c.cursor);
  EXPECT_TRUE(emulator.cursor_visible());
  EXPECT_EQ(screen.cursor(), model_cursor) << "the model keeps its cursor";
  for (int row = 1; row + c.scrolled_rows <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      ASSERT_EQ(emulator.cell(row, column),
                expected_cell(screen.cell(row + c.scrolled_rows, column), {}))
          << "row " << row << ", column " << column;
    }
  }
  // A row scrolled in is blank in the model's colours, as the model's own scroll makes it.
  for (int column = 1; c.scrolled_rows > 0 && column <= 80; ++column) {
    ASSERT_EQ(emulator.cell(25, column), expected_cell(Cell{0x20, screen.attribute()}, {}))
        << "column " << column;
  }
  // What comes after us is in the terminal's own colours.
  emulator.feed("$");
  EXPECT_EQ(emulator.cell(c.cursor.row, c.cursor.column), (ShownCell{"$", -1, -1, false}));
}

INSTANTIATE_TEST_SUITE_P(
    Renderer, HandingBack,
    ::testing::Values(
        HandOverCase{"BelowTheFrame", frame_then_cursor_at(8, 1), true, {8, 1}, 0},
        HandOverCase{"CursorLeftInsideTheFrame", frame_then_cursor_at(4, 36), true, {8, 1}, 0},
        HandOverCase{
            "AfterTheErrorLine",
            all_of({frame_then_cursor_at(8, 1), text_at(8, 1, "Error 53 at pgm-ctr: 1646")}),
            true,
            {9, 1},
            0},
        HandOverCase{"OnlyAtTheEnd", frame_then_cursor_at(8, 1), false, {8, 1}, 0},
        HandOverCase{"NothingButBlanks", cleared_in(3, 0), true, {1, 1}, 0},
        // Blanks of any colour hold nothing; a glyph of the blank byte neither.
        HandOverCase{
            "ColouredBlanksBelow",
            all_of({frame_then_cursor_at(8, 1), text_at(12, 1, std::string("  \0\xFF", 4), 7, 4)}),
            true,
            {8, 1},
            0},
        // One glyph below the frame, wherever it stands in its row, or after blanks of
        // another colour.
        HandOverCase{"GlyphInColumn1",
                     all_of({frame_then_cursor_at(8, 1), text_at(12, 1, "x")}),
                     true,
                     {13, 1},
                     0},
        HandOverCase{"GlyphInColumn4",
                     all_of({frame_then_cursor_at(8, 1), text_at(12, 4, "x")}),
                     true,
                     {13, 1},
                     0},
        HandOverCase{"GlyphInColumn5",
                     all_of({frame_then_cursor_at(8, 1), text_at(12, 5, "x")}),
                     true,
                     {13, 1},
                     0},
        HandOverCase{"GlyphInColumn80",
                     all_of({frame_then_cursor_at(8, 1), text_at(12, 80, "x")}),
                     true,
                     {13, 1},
                     0},
        HandOverCase{
            "GlyphAfterColouredBlanks",
            all_of({frame_then_cursor_at(8, 1), text_at(12, 1, std::string("  \0\xFFx", 5), 7, 4)}),
            true,
            {13, 1},
            0},
        HandOverCase{"TextOnTheBottomRow",
                     all_of({frame_then_cursor_at(8, 1), text_at(25, 1, "last row")}),
                     true,
                     {25, 1},
                     1},
        HandOverCase{"BottomRightCellFilled",
                     all_of({cleared_in(7, 0), text_at(25, 75, "corner")}),
                     true,
                     {25, 1},
                     1}),
    case_name);

// A stop in the middle of the run. hand_over() hands the terminal to the shell for a while,
// the shell writes on it in its own colours, and when the run goes on the terminal is drawn
// again: with redraw(), or with the first frame itself, or by a renderer that forgot what the
// terminal showed. Then the run's next frame must land on exactly what the renderer believes.
enum class TakenAgainBy { kFirstFrame, kRedraw, kForgetting };

struct StopCase {
  std::string name;
  bool later_frame;  // a second frame before the stop
  TakenAgainBy taken_again_by;
  RenderOptions options = {.hand_over_place = HandOverPlace::kBelowTheText};
};

// What the shell writes while the run is stopped, and what it is given to read then.
constexpr std::string_view kShellWhileStopped =
    "\r\n[1]+  Stopped                 merivol\r\n$ fg\r\nmerivol\r\n";

class StopAndGoOn : public ::testing::TestWithParam<StopCase> {};

TEST_P(StopAndGoOn, NextFramesLandRight) {
  const StopCase& c = GetParam();
  ConsoleScreen screen(25, 80);
  TerminalRenderer renderer(25, 80, c.options);
  Emulator emulator(25, 80);
  frame_then_cursor_at(7, 1)(screen);
  text_at(20, 70, "far", 12, 1)(screen);
  const std::string first = renderer.present(screen);
  emulator.feed(first);
  // A later frame leaves the cursor and the pen elsewhere than a frame drawn from scratch.
  if (c.later_frame) {
    text_at(4, 19, "Files to Rotate:", 9)(screen);
    emulator.feed(renderer.present(screen));
  }

  const CursorPosition below_the_text{21, 1};
  emulator.feed(renderer.hand_over());
  EXPECT_TRUE(emulator.cursor_visible());
  EXPECT_EQ(emulator.cursor(), below_the_text);
  emulator.feed(kShellWhileStopped);
  switch (c.taken_again_by) {
    case TakenAgainBy::kFirstFrame:
      emulator.feed(first);
      break;
    case TakenAgainBy::kRedraw:
      emulator.feed(renderer.redraw(screen));
      break;
    case TakenAgainBy::kForgetting:
      renderer.forget();
      break;
  }
  if (c.taken_again_by != TakenAgainBy::kForgetting) {
    EXPECT_TRUE(shows_model(emulator, screen, c.options)) << "drawn again";
    EXPECT_FALSE(emulator.cursor_visible());
  }

  // The run goes on: one more frame, then the end. The first change is right where the
  // last frame left the cursor, in its colours, so that it is sent without a move.
  if (c.later_frame) {
    text_at(4, 35, "!", 9)(screen);
  } else {
    text_at(20, 73, "!", 12, 1)(screen);
  }
  text_at(4, 36, "3", 10)(screen);
  text_at(5, 36, "Successful", 14)(screen);
  emulator.feed(renderer.present(screen));
  EXPECT_TRUE(shows_model(emulator, screen, c.options));
  text_at(6, 36, "None", 15)(screen);
  emulator.feed(renderer.finish(screen));
  EXPECT_TRUE(shows_model(emulator, screen, c.options));
  EXPECT_EQ(emulator.cursor(), below_the_text);
  EXPECT_TRUE(emulator.cursor_visible());
}

INSTANTIATE_TEST_SUITE_P(
    Renderer, StopAndGoOn,
    ::testing::Values(StopCase{"FirstFrameDrawnAgain", false, TakenAgainBy::kFirstFrame},
                      StopCase{"FirstFrameRedrawn", false, TakenAgainBy::kRedraw},
                      StopCase{"LaterFrameRedrawn", true, TakenAgainBy::kRedraw},
                      StopCase{"LaterFrameRedrawnNoColour",
                               true,
                               TakenAgainBy::kRedraw,
                               {.color = false, .hand_over_place = HandOverPlace::kBelowTheText}},
                      StopCase{"LaterFrameForgotten", true, TakenAgainBy::kForgetting}),
    case_name);

// Feeds every present of the status screen into the emulator.
class EmulatorPresenter final : public Presenter {
 public:
  EmulatorPresenter(const ConsoleScreen& screen, TerminalRenderer& renderer, Emulator& emulator)
      : screen_(screen), renderer_(renderer), emulator_(emulator) {}
  void present() override {
    const std::string out = renderer_.present(screen_);
    bytes += out.size();
    ++writes;
    emulator_.feed(out);
  }
  std::size_t bytes = 0;
  int writes = 0;

 private:
  const ConsoleScreen& screen_;
  TerminalRenderer& renderer_;
  Emulator& emulator_;
};

struct StatusRun {
  ConsoleScreen screen{25, 80};
  TerminalRenderer renderer{25, 80, RenderOptions{}};
  Emulator emulator{25, 80};
  EmulatorPresenter presenter{screen, renderer, emulator};
  StatusScreen view{screen, presenter};

  std::size_t finish() {
    const std::string out = renderer.finish(screen);
    emulator.feed(out);
    return out.size();
  }
};

TEST(RendererStatusScreen, WholeRunFitsTheByteBudget) {
  for (const RunOutcome outcome : {RunOutcome::rotated(3), RunOutcome::rotated(10),
                                   RunOutcome::too_few_files(), RunOutcome::no_config_file()}) {
    StatusRun run;
    run.view.draw_status_screen();
    EXPECT_TRUE(shows_model(run.emulator, run.screen, {}));
    run.view.show_outcome(outcome);
    const std::size_t total = run.presenter.bytes + run.finish();
    EXPECT_TRUE(shows_model(run.emulator, run.screen, {}));
    EXPECT_LE(total, 900u);
    EXPECT_EQ(run.emulator.cursor(), (CursorPosition{7, 1}));
    EXPECT_TRUE(run.emulator.cursor_visible());
  }
}

// The fatal error report hands the terminal back, writes the error line into the model
// and hands it back once more: the second time only the line is sent.
TEST(RendererStatusScreen, SecondFinishSendsTheErrorLine) {
  StatusRun run;
  run.view.draw_status_screen();
  run.finish();
  run.screen.set_colors(7, 0);
  run.screen.end_line();
  run.screen.write_text("Error 53 at pgm-ctr: 1646");
  const std::string out = run.renderer.finish(run.screen);
  run.emulator.feed(out);
  EXPECT_TRUE(shows_model(run.emulator, run.screen, {}));
  EXPECT_LE(out.size(), 50u);
  EXPECT_EQ(run.emulator.cursor(), (CursorPosition{8, 26}));
  EXPECT_TRUE(run.emulator.cursor_visible());
  EXPECT_EQ(run.renderer.finish(run.screen), "");
}

TEST(RendererShutdown, ResetsColoursSoLaterOutputIsPlain) {
  ConsoleScreen screen(25, 80);
  TerminalRenderer renderer(25, 80, {});
  Emulator emulator(25, 80);
  screen.set_colors(30, 5);
  screen.locate(10, 10);
  screen.print_line("coloured");
  emulator.feed(renderer.present(screen));
  ASSERT_FALSE(emulator.cursor_visible());

  const std::string out = renderer.finish(screen);
  emulator.feed(out);
  EXPECT_TRUE(emulator.cursor_visible());
  EXPECT_EQ(emulator.cursor(), (CursorPosition{11, 1}));
  // What the shell writes next comes out in the terminal's own colours.
  emulator.feed("$");
  EXPECT_EQ(emulator.cell(11, 1), (ShownCell{"$", -1, -1, false}));
}

TEST(RendererShutdown, DrawingAfterTheResetSetsTheColoursAfresh) {
  ConsoleScreen screen(25, 80);
  TerminalRenderer renderer(25, 80, {});
  Emulator emulator(25, 80);
  screen.set_colors(30, 5);
  screen.print_line("coloured");
  emulator.feed(renderer.present(screen));
  emulator.feed(renderer.finish(screen));
  screen.write_text("again");
  emulator.feed(renderer.finish(screen));
  EXPECT_TRUE(shows_model(emulator, screen, {}));
}

// A run that fails before its first frame (a terminal too narrow) draws everything at the
// end: the cursor is hidden before the first cell, and shown once all is drawn.
TEST(RendererShutdown, FinishWithoutPresentDrawsUnderAHiddenCursor) {
  ConsoleScreen screen(25, 80);
  TerminalRenderer renderer(25, 80, {});
  Emulator emulator(25, 80);
  screen.locate(3, 3);
  screen.print_line("only at the end");
  const std::string out = renderer.finish(screen);
  emulator.feed(out);
  EXPECT_EQ(out.find("\x1b[?25l"), 0u) << "hidden before anything is drawn";
  EXPECT_GT(out.find("\x1b[?25h"), out.find("only at the end"));
  EXPECT_TRUE(shows_model(emulator, screen, {}));
  EXPECT_EQ(emulator.cursor(), (CursorPosition{4, 1}));
  EXPECT_TRUE(emulator.cursor_visible());
}

}  // namespace
}  // namespace merivol

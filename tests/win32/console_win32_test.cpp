// The console of the Windows build in a real console (tests/win32/run-under-wine gives the test
// program one): the cells it writes, what it leaves alone, the cursor it hides and gives back,
// and the break key with the keys waiting in the input buffer.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "console/break_stop.h"
#include "console/console.h"
#include "console/console_window-win32.h"
#include "console/wide_cell.h"
#include "support/case_names.h"

namespace merivol {
namespace {

// Runs the console classes against a live Windows console and checks the result through separate
// handles on the same screen and input buffers. The ConsoleHandles fixture opens those handles,
// records where the window lies in the screen buffer, and converts between 1-based window
// positions and buffer coordinates. Tests draw on a ConsoleScreen model, have it shown, then read
// back cells, cursor or waiting keys. The console is shared by the tests, so the fixture restores
// the cursor's look and the key tests flush the input before they count.
HANDLE console_file(const wchar_t* name) {
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, 0, nullptr);
}

// The process's console output and input, for the tests to look behind the program's back.
class ConsoleHandles : public ::testing::Test {
 protected:
  void SetUp() override {
    output_ = console_file(L"CONOUT$");
    input_ = console_file(L"CONIN$");
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (output_ == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(output_, &info)) {
      // A skip here keeps the test body from running, but TearDown still runs, so it has to cope
      // with handles that never opened.
      GTEST_SKIP() << "no console (tests/win32/run-under-wine runs the tests in one)";
    }
    // Taken once per test; the position helpers all rely on it, so they hold only while the window
    // does not scroll or change size.
    window_ = info.srWindow;
    GetConsoleCursorInfo(output_, &cursor_before_);
  }
  void TearDown() override {
    if (output_ != INVALID_HANDLE_VALUE) {
      SetConsoleCursorInfo(output_, &cursor_before_);
      CloseHandle(output_);
    }
    if (input_ != INVALID_HANDLE_VALUE) CloseHandle(input_);
  }

  // The cell at 1-based `row` and `column` of the window.
  CHAR_INFO cell_at(int row, int column) const {
    CHAR_INFO cell{};
    // The rectangle includes both corners, so equal corners mean one cell. With the window's Top
    // at 10 and Left at 0, row 2, column 5 is buffer row 11, column 4.
    SMALL_RECT region{
        static_cast<SHORT>(window_.Left + column - 1), static_cast<SHORT>(window_.Top + row - 1),
        static_cast<SHORT>(window_.Left + column - 1), static_cast<SHORT>(window_.Top + row - 1)};
    ReadConsoleOutputW(output_, &cell, COORD{1, 1}, COORD{0, 0}, &region);
    return cell;
  }
  // Every cell of the window, row by row, read in one call.
  std::vector<CHAR_INFO> window_cells() const {
    std::vector<CHAR_INFO> cells(static_cast<std::size_t>(rows() * columns()));
    // A copy, because the call writes the rectangle it really read back into its argument.
    SMALL_RECT region = window_;
    ReadConsoleOutputW(output_, cells.data(),
                       COORD{static_cast<SHORT>(columns()), static_cast<SHORT>(rows())},
                       COORD{0, 0}, &region);
    return cells;
  }
  // Writes one cell directly to the console, so the program's own record of what is on screen does
  // not learn of it.
  void poke(int row, int column, wchar_t character) const {
    CHAR_INFO cell{};
    cell.Char.UnicodeChar = character;
    cell.Attributes = 0x4F;
    SMALL_RECT region{
        static_cast<SHORT>(window_.Left + column - 1), static_cast<SHORT>(window_.Top + row - 1),
        static_cast<SHORT>(window_.Left + column - 1), static_cast<SHORT>(window_.Top + row - 1)};
    WriteConsoleOutputW(output_, &cell, COORD{1, 1}, COORD{0, 0}, &region);
  }
  CONSOLE_CURSOR_INFO cursor_info() const {
    CONSOLE_CURSOR_INFO info{};
    GetConsoleCursorInfo(output_, &info);
    return info;
  }
  // 1-based in the window.
  CursorPosition cursor_position() const {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(output_, &info);
    // The inverse of put_cursor: with Top at 10, buffer row 13 is row 4 of the window.
    return {info.dwCursorPosition.Y - window_.Top + 1, info.dwCursorPosition.X - window_.Left + 1};
  }
  void put_cursor(CursorPosition position) const {
    SetConsoleCursorPosition(output_, COORD{static_cast<SHORT>(window_.Left + position.column - 1),
                                            static_cast<SHORT>(window_.Top + position.row - 1)});
  }
  // Queues one key-down record per character and no key-up, so that the number of waiting events
  // equals the length of the string.
  void type_keys(const std::wstring& keys) const {
    std::vector<INPUT_RECORD> records;
    for (const wchar_t key : keys) {
      INPUT_RECORD record{};
      record.EventType = KEY_EVENT;
      record.Event.KeyEvent.bKeyDown = TRUE;
      record.Event.KeyEvent.wRepeatCount = 1;
      record.Event.KeyEvent.uChar.UnicodeChar = key;
      records.push_back(record);
    }
    DWORD written = 0;
    WriteConsoleInputW(input_, records.data(), static_cast<DWORD>(records.size()), &written);
  }
  // Counts input events of every kind, not just keys, which is why the tests flush the buffer
  // before they type.
  DWORD waiting_keys() const {
    DWORD count = 0;
    GetNumberOfConsoleInputEvents(input_, &count);
    return count;
  }
  // Bottom and Right are the last row and column inside the window, hence the 1: Top 0 and Bottom
  // 24 make 25 rows.
  int rows() const { return window_.Bottom - window_.Top + 1; }
  int columns() const { return window_.Right - window_.Left + 1; }

  HANDLE output_ = INVALID_HANDLE_VALUE;
  HANDLE input_ = INVALID_HANDLE_VALUE;
  SMALL_RECT window_{};
  CONSOLE_CURSOR_INFO cursor_before_{};
};

// Both overloads produce the same format, so one string comparison covers character and attribute,
// and a failure prints the two together.
std::string shown(const CHAR_INFO& cell) {
  return "U+" + std::to_string(cell.Char.UnicodeChar) + " in " + std::to_string(cell.Attributes);
}
std::string shown(const WideCell& cell) {
  return "U+" + std::to_string(static_cast<unsigned>(cell.glyph)) + " in " +
         std::to_string(cell.attribute);
}

// A model with glyphs, colours and a blinking cell drawn on it.
void draw_sample(ConsoleScreen& screen) {
  screen.set_colors(3, 0);
  screen.clear_screen();
  screen.locate(2, 5);
  screen.write_text("\xD5\xCD\xB8 merivol \xDB\xF0");
  screen.set_colors(20, 1);
  screen.write_text("B");
  screen.locate(7, 1);
}

using ConsoleWindowTest = ConsoleHandles;

TEST_F(ConsoleWindowTest, ShowsEveryCellOfTheModel) {
  const auto window = ConsoleWindow::open();
  ASSERT_NE(window, nullptr);
  // The sizes must agree before the loop, which uses the fixture's own counts to index the cells
  // and to ask the model for them.
  ASSERT_EQ(window->rows(), rows());
  ASSERT_EQ(window->columns(), columns());
  ConsoleScreen screen(rows(), columns());
  draw_sample(screen);
  window->show(screen);
  const std::vector<CHAR_INFO> cells = window_cells();
  for (int row = 1; row <= rows(); ++row) {
    for (int column = 1; column <= columns(); ++column) {
      // Cells lie row after row: in an 80-column window, row 2, column 5 is index 84.
      const CHAR_INFO& cell = cells[static_cast<std::size_t>((row - 1) * columns() + column - 1)];
      EXPECT_EQ(shown(cell), shown(wide_cell(screen.cell(row, column))))
          << "row " << row << ", column " << column;
    }
  }
}

TEST_F(ConsoleWindowTest, WritesOnlyTheCellsThatChanged) {
  const auto window = ConsoleWindow::open();
  ASSERT_NE(window, nullptr);
  ConsoleScreen screen(rows(), columns());
  draw_sample(screen);
  window->show(screen);
  // Cells the model does not change keep whatever else wrote there since.
  poke(2, 4, L'Z');
  // The two marks catch different kinds of overdrawing: (2, 4) is in the row that changes below,
  // (5, 30) in a row that does not.
  poke(5, 30, L'Z');
  screen.set_colors(14);
  screen.locate(2, 9);
  // The sample's text starts at column 5 with three glyphs and a blank, so column 9 holds the
  // \"m\" that this replaces.
  screen.write_text("X");
  window->show(screen);
  // The background 1 set by draw_sample is still in force after set_colors(14): 1 * 16 + 14 is
  // 0x1E.
  EXPECT_EQ(shown(cell_at(2, 9)), shown(WideCell{u'X', 0x1E}));
  EXPECT_EQ(cell_at(2, 4).Char.UnicodeChar, L'Z');
  EXPECT_EQ(cell_at(5, 30).Char.UnicodeChar, L'Z');
}

struct CursorCase {
  const char* name;
  CONSOLE_CURSOR_INFO at_start;
};

// ConsoleHandles is already a Test, so only the parameter interface is added; TestWithParam would
// bring in a second Test base.
class ConsoleCursor : public ConsoleHandles, public ::testing::WithParamInterface<CursorCase> {};

TEST_P(ConsoleCursor, HiddenThenGivenBackWhereTheModelLeftIt) {
  const CONSOLE_CURSOR_INFO at_start = GetParam().at_start;
  ASSERT_TRUE(SetConsoleCursorInfo(output_, &at_start));
  // Placed before startup, which is expected to take the model's first cursor position from the
  // console.
  put_cursor({4, 7});

  Console console;
  console.startup();
  EXPECT_EQ(console.screen().cursor(), (CursorPosition{4, 7})) << "the console's own cursor";
  EXPECT_FALSE(cursor_info().bVisible);
  draw_sample(console.screen());
  console.present();
  EXPECT_FALSE(cursor_info().bVisible);
  // Moved after the last present, so the end of the run has to carry this position to the console
  // by itself.
  console.screen().locate(9, 12);
  console.show_cursor();
  console.hand_over();

  EXPECT_EQ(cursor_info().bVisible, at_start.bVisible);
  EXPECT_EQ(cursor_info().dwSize, at_start.dwSize);
  EXPECT_EQ(cursor_position(), (CursorPosition{9, 12}));
  // A second end changes nothing.
  console.show_cursor();
  console.hand_over();
  EXPECT_EQ(cursor_info().bVisible, at_start.bVisible);
  EXPECT_EQ(cursor_position(), (CursorPosition{9, 12}));
}

INSTANTIATE_TEST_SUITE_P(StartCursors, ConsoleCursor,
                         ::testing::Values(CursorCase{"VisibleSmall", {25, TRUE}},
                                           CursorCase{"VisibleLarge", {100, TRUE}},
                                           CursorCase{"Hidden", {40, FALSE}}),
                         case_name);

// Keeps a Ctrl+C that reaches the test program after the console's watch has ended from
// ending the test program.
BOOL WINAPI keep_running(DWORD event) { return event == CTRL_C_EVENT; }

// The system delivers a control event on a thread of its own, so the flag may rise some time after
// the event is sent. Polls every 10 ms for up to 5 seconds; the last load decides the result.
bool becomes_true(const std::atomic<bool>& flag) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!flag.load() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return flag.load();
}

using BreakKeyTest = ConsoleHandles;

TEST_F(BreakKeyTest, CtrlCStopsAtTheNextLineAndDiscardsTheKeysTypedMeanwhile) {
  // Installed before the console starts and removed at the very end, so that it also covers the
  // second Ctrl+C, sent when the watch is over.
  ASSERT_TRUE(SetConsoleCtrlHandler(keep_running, TRUE));
  Console console;
  console.startup();
  ConsoleScreen& screen = console.screen();
  FlushConsoleInputBuffer(input_);
  type_keys(L"abc");
  ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
  // The count below means something only once the break has been noted; checked earlier, it would
  // pass before the event arrived.
  ASSERT_TRUE(becomes_true(screen.break_request()));
  EXPECT_EQ(waiting_keys(), 3u) << "nothing is discarded before the break is acted on";

  screen.locate(1, 1);
  // The pending break surfaces as an exception from the next print, and the three typed keys are
  // gone by the time it is caught.
  EXPECT_THROW(screen.print_line("never shown"), BreakStop);
  EXPECT_EQ(waiting_keys(), 0u);
  console.show_cursor();
  console.hand_over();
  console.stop_break_watch();

  // Watched no more: the key is the system's again.
  ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
  // There is no event to wait for when nothing should happen, so a fixed pause gives a wrongly
  // kept watch time to set the flag.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(screen.break_request().load());
  SetConsoleCtrlHandler(keep_running, FALSE);
}

TEST_F(BreakKeyTest, KeysTypedDuringARunWithoutABreakStayForTheNextProgram) {
  Console console;
  console.startup();
  FlushConsoleInputBuffer(input_);
  type_keys(L"dir\r");
  console.screen().print_line("shown");
  console.present();
  console.show_cursor();
  console.hand_over();
  console.stop_break_watch();
  // Three letters and the carriage return.
  EXPECT_EQ(waiting_keys(), 4u);
  // Keeps the typed command from reaching whatever reads this console next.
  FlushConsoleInputBuffer(input_);
}

}  // namespace
}  // namespace merivol

/*
 * Draws the screen model into the visible part of the Windows console and empties the console's
 * key buffer. Each open() returns an object only after its handle opened, and the destructor
 * closes that handle. show() compares the model with the shown_ cache and hands the differing
 * columns of a row to write_cells(), which updates the cache as it goes. The model must have the
 * window's rows and columns, because both are indexed by the same offsets.
 */
#include "console/console_window-win32.h"

#include <algorithm>

#include "console/wide_cell.h"

namespace merivol {
namespace {

constexpr DWORD kShareReadWrite = FILE_SHARE_READ | FILE_SHARE_WRITE;

// Failure comes back as INVALID_HANDLE_VALUE, not null, which is what both open() functions test
// for.
HANDLE open_console_file(const wchar_t* name) {
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, kShareReadWrite, nullptr, OPEN_EXISTING, 0,
                     nullptr);
}

CHAR_INFO char_info(const Cell& cell) {
  const WideCell wide = wide_cell(cell);
  CHAR_INFO info{};
  info.Char.UnicodeChar = static_cast<WCHAR>(wide.glyph);
  info.Attributes = wide.attribute;
  return info;
}

}  // namespace

std::unique_ptr<ConsoleWindow> ConsoleWindow::open() {
  const HANDLE output = open_console_file(L"CONOUT$");
  if (output == INVALID_HANDLE_VALUE) return nullptr;
  CONSOLE_SCREEN_BUFFER_INFO info{};
  // A console that cannot say how large its window is cannot be drawn on either.
  if (!GetConsoleScreenBufferInfo(output, &info) || info.srWindow.Right < info.srWindow.Left ||
      info.srWindow.Bottom < info.srWindow.Top) {
    CloseHandle(output);
    return nullptr;
  }
  return std::unique_ptr<ConsoleWindow>(new ConsoleWindow(output, info));
}

// The window's edges are inclusive, hence the + 1: Top 100 and Bottom 129 give 30 rows, and a
// cursor at Y 105 is row 6. The clamps and shown_ read origin_, rows_ and columns_, so those must
// stay declared before them.
ConsoleWindow::ConsoleWindow(HANDLE output, const CONSOLE_SCREEN_BUFFER_INFO& info)
    : output_(output),
      origin_{info.srWindow.Left, info.srWindow.Top},
      rows_(info.srWindow.Bottom - info.srWindow.Top + 1),
      columns_(info.srWindow.Right - info.srWindow.Left + 1),
      start_cursor_{std::clamp(info.dwCursorPosition.Y - origin_.Y + 1, 1, rows_),
                    std::clamp(info.dwCursorPosition.X - origin_.X + 1, 1, columns_)},
      shown_(static_cast<std::size_t>(rows_) * static_cast<std::size_t>(columns_)) {}

ConsoleWindow::~ConsoleWindow() { CloseHandle(output_); }

void ConsoleWindow::hide_cursor() {
  // A repeated call must not save again, or the hidden state would replace the one to restore.
  if (cursor_saved_ || !GetConsoleCursorInfo(output_, &saved_cursor_)) return;
  cursor_saved_ = true;
  CONSOLE_CURSOR_INFO hidden = saved_cursor_;
  hidden.bVisible = FALSE;
  SetConsoleCursorInfo(output_, &hidden);
}

void ConsoleWindow::restore_cursor() {
  if (cursor_saved_) SetConsoleCursorInfo(output_, &saved_cursor_);
}

void ConsoleWindow::place_cursor(CursorPosition position) {
  SetConsoleCursorPosition(output_, COORD{static_cast<SHORT>(origin_.X + position.column - 1),
                                          static_cast<SHORT>(origin_.Y + position.row - 1)});
}

void ConsoleWindow::show(const ConsoleScreen& screen) {
  // Nothing is known of the window at first: all of it is written, in one call.
  if (!cells_known_) {
    write_cells(screen, 1, rows_, 1, columns_);
    cells_known_ = true;
    return;
  }
  const auto width = static_cast<std::size_t>(columns_);
  const std::span<const Cell> wanted = screen.cells();
  const std::span<const Cell> shown = shown_;
  for (int row = 1; row <= rows_; ++row) {
    const std::size_t start = static_cast<std::size_t>(row - 1) * width;
    // One span per row runs from the first to the last change, so unchanged cells between them are
    // written too.
    const auto change = changed_columns(wanted.subspan(start, width), shown.subspan(start, width));
    if (change) write_cells(screen, row, row, change->first, change->last);
  }
}

// A write that fails is dropped, as a failing terminal write is on Linux: the display must
// never stop the run.
void ConsoleWindow::write_cells(const ConsoleScreen& screen, int first_row, int last_row,
                                int first_column, int last_column) {
  std::vector<CHAR_INFO> infos;
  infos.reserve(
      static_cast<std::size_t>((last_row - first_row + 1) * (last_column - first_column + 1)));
  for (int row = first_row; row <= last_row; ++row) {
    for (int column = first_column; column <= last_column; ++column) {
      const Cell& cell = screen.cell(row, column);
      infos.push_back(char_info(cell));
      // The cache is updated whatever the write below returns, so a dropped write is not tried
      // again until the cell changes.
      shown_[static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(columns_) +
             static_cast<std::size_t>(column - 1)] = cell;
    }
  }
  // Corners are inclusive buffer coordinates: with origin (0, 100), row 3 and columns 5 to 8 give
  // Left 4, Right 7, Top and Bottom 102, and a size of 4 by 1.
  SMALL_RECT region{static_cast<SHORT>(origin_.X + first_column - 1),
                    static_cast<SHORT>(origin_.Y + first_row - 1),
                    static_cast<SHORT>(origin_.X + last_column - 1),
                    static_cast<SHORT>(origin_.Y + last_row - 1)};
  const COORD size{static_cast<SHORT>(last_column - first_column + 1),
                   static_cast<SHORT>(last_row - first_row + 1)};
  // The call stores the rectangle it actually wrote in region, which therefore cannot be const.
  WriteConsoleOutputW(output_, infos.data(), size, COORD{0, 0}, &region);
}

std::unique_ptr<ConsoleInput> ConsoleInput::open() {
  const HANDLE input = open_console_file(L"CONIN$");
  if (input == INVALID_HANDLE_VALUE) return nullptr;
  return std::unique_ptr<ConsoleInput>(new ConsoleInput(input));
}

ConsoleInput::~ConsoleInput() { CloseHandle(input_); }

void ConsoleInput::discard_typeahead() { FlushConsoleInputBuffer(input_); }

}  // namespace merivol

#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "console/console_screen.h"

namespace merivol {

// The window of the process's console, reached through CONOUT$ so that redirecting standard
// output neither captures nor hides the screen. It remembers what its cells show and writes
// only the cells that changed. Rows and columns are the window's, 1-based; the console's
// buffer may hold more lines above and below, which are never touched.
class ConsoleWindow {
 public:
  // The console's window, or nullptr when the process has no console.
  static std::unique_ptr<ConsoleWindow> open();
  ~ConsoleWindow();
  ConsoleWindow(const ConsoleWindow&) = delete;
  ConsoleWindow& operator=(const ConsoleWindow&) = delete;

  int rows() const { return rows_; }
  int columns() const { return columns_; }
  // Where the console's cursor stands in the window (on its nearest edge when it lies outside).
  CursorPosition cursor() const { return start_cursor_; }

  // Remembers the cursor's visibility and size, then hides it.
  void hide_cursor();
  // Gives the cursor back the visibility and size it had before hide_cursor.
  void restore_cursor();
  void place_cursor(CursorPosition position);
  // Writes the cells of `screen` that the window does not show yet.
  void show(const ConsoleScreen& screen);

 private:
  ConsoleWindow(HANDLE output, const CONSOLE_SCREEN_BUFFER_INFO& info);
  // Writes the cells of rows first_row to last_row, columns first_column to last_column.
  void write_cells(const ConsoleScreen& screen, int first_row, int last_row, int first_column,
                   int last_column);

  HANDLE output_;
  COORD origin_;  // the buffer cell at row 1, column 1 of the window
  int rows_;
  int columns_;
  CursorPosition start_cursor_;
  // What the window shows, as the model's cells; nothing is known before the first show.
  std::vector<Cell> shown_;
  bool cells_known_ = false;
  CONSOLE_CURSOR_INFO saved_cursor_{};
  bool cursor_saved_ = false;
};

// The console's input buffer, where the keys typed during the run wait.
class ConsoleInput {
 public:
  // CONIN$, or nullptr when the process has no console.
  static std::unique_ptr<ConsoleInput> open();
  ~ConsoleInput();
  ConsoleInput(const ConsoleInput&) = delete;
  ConsoleInput& operator=(const ConsoleInput&) = delete;

  // Throws away the keys typed and not yet read.
  void discard_typeahead();

 private:
  explicit ConsoleInput(HANDLE input) : input_(input) {}
  HANDLE input_;
};

}  // namespace merivol

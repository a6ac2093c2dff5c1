#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "console/text_attribute.h"

namespace merivol {

struct Cell {
  std::uint8_t character = 0x20;  // shown as its code page 437 glyph
  TextAttribute attribute = kStartAttribute;
  friend constexpr bool operator==(const Cell&, const Cell&) = default;
};

// 1-based, row 1 at the top.
struct CursorPosition {
  int row = 1;
  int column = 1;
  friend constexpr bool operator==(const CursorPosition&, const CursorPosition&) = default;
};

// The text screen as the program sees it: cells, cursor, deferred wrap, current attribute
// and the break request. It knows nothing of terminals; a renderer shows it.
class ConsoleScreen {
 public:
  // `discard_typeahead` throws away waiting keystrokes when a break is acted on.
  ConsoleScreen(int rows, int columns, CursorPosition start_cursor = {},
                std::function<void()> discard_typeahead = {});

  // Raise kIllegalArgument for a value out of range.
  void set_colors(std::int16_t foreground);
  void set_colors(std::int16_t foreground, std::int16_t background);
  void locate(std::int16_t row, std::int16_t column);

  void clear_screen();
  // Leaves the run by stop_for_break() on a pending break request (console/break_stop.h);
  // otherwise writes the text and ends the line.
  void print_line(std::string_view text);
  void write_text(std::string_view text);
  void end_line();

  // Set from the keyboard side, possibly inside a signal handler.
  void request_break() noexcept { break_request_.store(true); }
  std::atomic<bool>& break_request() noexcept { return break_request_; }

  int rows() const { return rows_; }
  int columns() const { return columns_; }
  const Cell& cell(int row, int column) const;
  // Every cell, row by row from the top.
  std::span<const Cell> cells() const { return cells_; }
  CursorPosition cursor() const { return cursor_; }
  // Set when write_text has just filled the last cell of the bottom row: the cursor stands
  // at column 1 of that row and the scroll that belongs to the wrap is still owed.
  bool at_phantom() const { return at_phantom_; }
  TextAttribute attribute() const { return attribute_; }

 private:
  void scroll();
  Cell& cell_at(int row, int column);

  int rows_;
  int columns_;
  std::vector<Cell> cells_;
  CursorPosition cursor_;
  bool at_phantom_ = false;
  TextAttribute attribute_ = kStartAttribute;
  std::atomic<bool> break_request_{false};
  std::function<void()> discard_typeahead_;
};

}  // namespace merivol

#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

// The ECMA-48 / xterm control sequences the renderer sends, each in its shortest form.
namespace merivol::escapes {

inline constexpr std::string_view kHideCursor = "\x1b[?25l";
inline constexpr std::string_view kShowCursor = "\x1b[?25h";
inline constexpr std::string_view kEraseDisplay = "\x1b[2J";  // erases with the current background
inline constexpr std::string_view kResetAttributes = "\x1b[0m";
// Down one row, scrolling on the bottom one; at column 1 it is the whole line ending.
inline constexpr std::string_view kLineFeed = "\n";

// One control sequence, built in place: the renderer weighs several cursor moves and sends
// only the shortest, so building one must cost no allocation.
class Sequence {
 public:
  std::size_t size() const { return size_; }
  std::string_view text() const { return {bytes_.data(), size_}; }
  void append_to(std::string& out) const { out.append(bytes_.data(), size_); }

  void add(char c) { bytes_[size_++] = c; }
  void add(std::string_view text);
  void add_number(int value);

 private:
  // Room for the longest sequence built here: a CSI, four parameters of any int, their
  // separators and the final byte.
  std::array<char, 64> bytes_{};
  std::size_t size_ = 0;
};

// Cursor position, 1-based; default parameters are left out.
Sequence cursor_position(int row, int column);
// Cursor character absolute: column on the same row.
Sequence column(int column);
Sequence cursor_forward(int count);
Sequence cursor_backward(int count);

// Select graphic rendition with the given parameters, in one sequence (at most four).
Sequence sgr(std::span<const int> parameters);

}  // namespace merivol::escapes

#pragma once

#include <string>
#include <string_view>

// The ECMA-48 / xterm control sequences the renderer sends, each in its shortest form.
namespace merivol::escapes {

inline constexpr std::string_view kHideCursor = "\x1b[?25l";
inline constexpr std::string_view kShowCursor = "\x1b[?25h";
inline constexpr std::string_view kEraseDisplay = "\x1b[2J";  // erases with the current background
inline constexpr std::string_view kResetAttributes = "\x1b[0m";

// Cursor position, 1-based; default parameters are left out.
void append_cursor_position(std::string& out, int row, int column);
// Cursor character absolute: column on the same row.
void append_column(std::string& out, int column);
void append_cursor_forward(std::string& out, int count);
void append_cursor_backward(std::string& out, int count);

// Select graphic rendition with the given parameters, in one sequence.
void append_sgr(std::string& out, std::string_view parameters);

}  // namespace merivol::escapes

#include "console/terminal_escapes.h"

namespace merivol::escapes {
namespace {

constexpr std::string_view kCsi = "\x1b[";

// A numeric parameter; the default 1 is sent as nothing.
void append_parameter(std::string& out, int value) {
  if (value != 1) out += std::to_string(value);
}

void append_move(std::string& out, int count, char final_byte) {
  out += kCsi;
  append_parameter(out, count);
  out += final_byte;
}

}  // namespace

void append_cursor_position(std::string& out, int row, int column) {
  out += kCsi;
  append_parameter(out, row);
  if (column != 1) {
    out += ';';
    append_parameter(out, column);
  }
  out += 'H';
}

void append_column(std::string& out, int column) { append_move(out, column, 'G'); }
void append_cursor_forward(std::string& out, int count) { append_move(out, count, 'C'); }
void append_cursor_backward(std::string& out, int count) { append_move(out, count, 'D'); }

void append_sgr(std::string& out, std::string_view parameters) {
  out += kCsi;
  out += parameters;
  out += 'm';
}

}  // namespace merivol::escapes

#include "console/terminal_escapes.h"

#include <cassert>

namespace merivol::escapes {
namespace {

constexpr std::string_view kCsi = "\x1b[";

// A numeric parameter; the default 1 is sent as nothing.
void add_parameter(Sequence& sequence, int value) {
  if (value != 1) sequence.add_number(value);
}

Sequence move(int count, char final_byte) {
  Sequence sequence;
  sequence.add(kCsi);
  add_parameter(sequence, count);
  sequence.add(final_byte);
  return sequence;
}

}  // namespace

void Sequence::add(std::string_view text) {
  for (const char c : text) add(c);
}

void Sequence::add_number(int value) {
  // Digits come out last first; an int has at most ten.
  std::array<char, 10> digits;
  std::size_t count = 0;
  // Negated as unsigned so that the most negative int is safe too.
  unsigned magnitude = value < 0 ? 0U - static_cast<unsigned>(value) : static_cast<unsigned>(value);
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) add('-');
  while (count > 0) add(digits[--count]);
}

Sequence cursor_position(int row, int column) {
  Sequence sequence;
  sequence.add(kCsi);
  add_parameter(sequence, row);
  if (column != 1) {
    sequence.add(';');
    add_parameter(sequence, column);
  }
  sequence.add('H');
  return sequence;
}

Sequence column(int column) { return move(column, 'G'); }
Sequence cursor_forward(int count) { return move(count, 'C'); }
Sequence cursor_backward(int count) { return move(count, 'D'); }

Sequence sgr(std::span<const int> parameters) {
  assert(parameters.size() <= 4);
  Sequence sequence;
  sequence.add(kCsi);
  for (std::size_t k = 0; k < parameters.size(); ++k) {
    if (k > 0) sequence.add(';');
    sequence.add_number(parameters[k]);
  }
  sequence.add('m');
  return sequence;
}

}  // namespace merivol::escapes

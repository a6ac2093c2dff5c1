// SCRDUMP.COM, run by a test's batch file before and after MERIVOL.COM: writes the text
// screen and what the BIOS says of it to the file its command tail names first, for the test
// to read back; the rest of the tail (the errorlevel as the batch file found it) goes in too.
// The file: a header of 64 bytes of 16-bit little-endian fields, then every cell of the page
// shown, row by row, as the display holds it: the character byte, then the colour byte.
//   0 columns        2 rows            4 video mode      6 cursor column (0-based)
//   8 cursor row     10 cursor shape   12 keys waiting   14 length of the rest of the tail
//   16 the rest of the tail (up to 16 bytes)   32 the keys waiting, 16 words from the first
#include <cstdint>

#include "dos/far_memory.h"
#include "dos/interrupts.h"

extern "C" const std::uint8_t merivol_psp[256];

namespace {

using merivol::dos::far_byte;
using merivol::dos::far_word;
using merivol::dos::function;
using merivol::dos::kBiosData;
using merivol::dos::Registers;

constexpr std::uint16_t kHeaderSize = 64;
// The largest screen: 80 columns by 50 rows.
constexpr std::uint16_t kLargestScreen = 80 * 50 * 2;

std::uint8_t dump[kHeaderSize + kLargestScreen];

void put_word(std::uint16_t at, std::uint16_t value) {
  dump[at] = static_cast<std::uint8_t>(value);
  dump[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// The keyboard buffer is a ring of words from 0040:001E to 0040:003D; head and tail are
// offsets in segment 0040.
void put_waiting_keys() {
  constexpr std::uint16_t kBufferStart = 0x1E;
  constexpr std::uint16_t kBufferEnd = 0x3E;
  std::uint16_t head = far_word(kBiosData, 0x1A);
  const std::uint16_t tail = far_word(kBiosData, 0x1C);
  std::uint16_t count = 0;
  while (head != tail && count < 16) {
    put_word(static_cast<std::uint16_t>(32 + 2 * count), far_word(kBiosData, head));
    ++count;
    head = static_cast<std::uint16_t>(head + 2);
    if (head >= kBufferEnd) head = kBufferStart;
  }
  put_word(12, count);
}

}  // namespace

int main() {
  const std::uint16_t columns = far_word(kBiosData, 0x4A);
  const std::uint8_t rows_less_one = far_byte(kBiosData, 0x84);
  const std::uint16_t rows = rows_less_one == 0 ? 25 : rows_less_one + 1;
  const std::uint8_t mode = far_byte(kBiosData, 0x49);
  const std::uint8_t page = far_byte(kBiosData, 0x62);
  const std::uint16_t cursor = far_word(kBiosData, static_cast<std::uint16_t>(0x50 + 2 * page));
  put_word(0, columns);
  put_word(2, rows);
  put_word(4, mode);
  put_word(6, cursor & 0xFF);
  put_word(8, cursor >> 8);
  put_word(10, far_word(kBiosData, 0x60));
  put_waiting_keys();
  // The tail: blanks, the file's name, one blank, the marker.
  static char name[128];
  const std::uint8_t* tail = merivol_psp + 0x81;
  const std::uint8_t* const end = tail + merivol_psp[0x80];
  while (tail < end && *tail == ' ') ++tail;
  std::uint16_t name_length = 0;
  while (tail < end && *tail != ' ' && name_length < sizeof name - 1) {
    name[name_length++] = static_cast<char>(*tail++);
  }
  if (tail < end) ++tail;
  std::uint16_t marker_length = 0;
  while (tail + marker_length < end && marker_length < 16) {
    dump[16 + marker_length] = tail[marker_length];
    ++marker_length;
  }
  put_word(14, marker_length);

  std::uint16_t size = static_cast<std::uint16_t>(columns * rows * 2);
  if (size > kLargestScreen) size = kLargestScreen;
  merivol::dos::far_copy_from(mode == 7 ? 0xB000 : 0xB800, far_word(kBiosData, 0x4E),
                              dump + kHeaderSize, size);

  Registers registers;
  registers.ax = function(0x3C);
  registers.dx = merivol::dos::offset_of(name);
  if (merivol::dos::dos_fails(registers)) return 1;
  const std::uint16_t handle = registers.ax;
  registers = {};
  registers.ax = function(0x40);
  registers.bx = handle;
  registers.cx = static_cast<std::uint16_t>(kHeaderSize + size);
  registers.dx = merivol::dos::offset_of(dump);
  merivol::dos::dos_fails(registers);
  registers = {};
  registers.ax = function(0x3E);
  registers.bx = handle;
  merivol::dos::dos_fails(registers);
  return 0;
}

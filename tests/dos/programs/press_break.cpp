// BREAKTSR.COM stands in for a user at the keyboard while MERIVOL.COM runs, which headless
// DOSBox cannot. It stays resident and watches INT 21h: at the first call of the DOS function
// its command tail names, it puts the tail's keys into the BIOS keyboard buffer as typing does
// (INT 16h AH=05h), and then, for B, calls INT 1Bh as the BIOS does on Ctrl+Break, for C,
// INT 23h as DOS does when it sees Ctrl+C (K: the keys alone). The tail: the function in two
// hex digits (3F the first read, 56 the first rename), B, C or K, a blank and up to 16 keys.
#include <cstdint>

#include "dos/interrupts.h"

extern "C" {
extern char merivol_test_on_dos[];
std::uint8_t merivol_test_trigger = 0;
std::uint8_t merivol_test_fired = 0;
std::uint8_t merivol_test_call_break = 0;   // INT 1Bh
std::uint8_t merivol_test_call_ctrl_c = 0;  // INT 23h
std::uint16_t merivol_test_key_count = 0;
std::uint8_t merivol_test_keys[16];
std::uint16_t merivol_test_old_dos[2];  // DOS's own handler: offset, segment
extern const std::uint8_t merivol_psp[256];
}
asm(R"(
        .pushsection .text.merivol_test_on_dos, "ax"
        .globl merivol_test_on_dos
merivol_test_on_dos:
        cmpb    $0, %cs:merivol_test_fired
        jne     9f
        cmpb    %ah, %cs:merivol_test_trigger
        jne     9f
        movb    $1, %cs:merivol_test_fired
        pushw   %ax
        pushw   %cx
        pushw   %si
        xorw    %si, %si
1:      cmpw    %cs:merivol_test_key_count, %si
        jae     2f
        movb    %cs:merivol_test_keys(%si), %cl
        xorb    %ch, %ch
        movb    $0x05, %ah
        int     $0x16
        incw    %si
        jmp     1b
2:      cmpb    $0, %cs:merivol_test_call_break
        je      3f
        int     $0x1b
3:      cmpb    $0, %cs:merivol_test_call_ctrl_c
        je      4f
        int     $0x23
4:      popw    %si
        popw    %cx
        popw    %ax
9:      ljmpw   *%cs:merivol_test_old_dos
        .popsection
)");

namespace {

std::uint8_t hex_digit(std::uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

}  // namespace

int main() {
  const std::uint8_t length = merivol_psp[0x80];
  const std::uint8_t* tail = merivol_psp + 0x81;
  const std::uint8_t* end = tail + length;
  while (tail < end && *tail == ' ') ++tail;
  if (end - tail < 4) return 1;
  merivol_test_trigger = static_cast<std::uint8_t>(hex_digit(tail[0]) << 4 | hex_digit(tail[1]));
  merivol_test_call_break = tail[3] == 'B' ? 1 : 0;
  merivol_test_call_ctrl_c = tail[3] == 'C' ? 1 : 0;
  for (tail += 5; tail < end && merivol_test_key_count < 16; ++tail) {
    merivol_test_keys[merivol_test_key_count++] = *tail;
  }
  const merivol::dos::Vector dos = merivol::dos::vector_of(0x21);
  merivol_test_old_dos[0] = dos.offset;
  merivol_test_old_dos[1] = dos.segment;
  merivol::dos::set_vector(
      0x21, {merivol::dos::program_segment(), merivol::dos::offset_of(merivol_test_on_dos)});
  // Stays resident with its whole segment (AH=31h, DX paragraphs): DOSBox has memory to spare.
  merivol::dos::Registers registers;
  registers.ax = merivol::dos::function(0x31, 0);
  registers.dx = 0x1000;
  merivol::dos::dos_fails(registers);
  return 1;
}

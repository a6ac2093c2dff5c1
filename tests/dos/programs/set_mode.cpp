// SETMODE.COM sets the text mode a test runs MERIVOL.COM in, through the BIOS as a user's
// MODE command would: "40" 40 columns, "50" 80 columns and 50 rows (the VGA's 8x8 font), "7"
// the monochrome mode. DOSBox's own MODE cannot set 40 columns.
#include <cstdint>

#include "dos/interrupts.h"

extern "C" const std::uint8_t merivol_psp[256];

int main() {
  const std::uint8_t* tail = merivol_psp + 0x81;
  while (*tail == ' ') ++tail;
  merivol::dos::Registers registers;
  if (tail[0] == '4' && tail[1] == '0') {
    registers.ax = 0x0001;
    merivol::dos::video_bios(registers);
  } else if (tail[0] == '5' && tail[1] == '0') {
    registers.ax = 0x0003;
    merivol::dos::video_bios(registers);
    registers = {};
    registers.ax = 0x1112;
    merivol::dos::video_bios(registers);
  } else if (tail[0] == '7') {
    registers.ax = 0x0007;
    merivol::dos::video_bios(registers);
  } else {
    return 1;
  }
  return 0;
}

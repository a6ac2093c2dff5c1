#include "process/command_line.h"

#include <cstdint>

// The program segment prefix, at offset 0 of the program's segment (dos/com.ld).
extern "C" const std::uint8_t merivol_psp[256];

namespace merivol {

// The command tail as COMMAND.COM leaves it in the PSP: its length at offset 0x80, its bytes
// from 0x81, redirections taken out and everything else as typed.
std::string host_command_tail(int, const char* const*) {
  constexpr std::size_t kLength = 0x80;
  constexpr std::size_t kText = 0x81;
  constexpr std::size_t kLongest = 127;
  const std::size_t length = merivol_psp[kLength] < kLongest ? merivol_psp[kLength] : kLongest;
  return std::string(reinterpret_cast<const char*>(merivol_psp + kText), length);
}

}  // namespace merivol

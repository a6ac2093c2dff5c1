#pragma once

#include <cstdint>

// Calls of DOS (INT 21h) and the BIOS (INT 10h, INT 16h) from the program's real-mode code.
// The program is a .COM: its code, data and stack share one segment, and DS, ES and SS are
// that segment throughout, as the compiler assumes.
namespace merivol::dos {

// The registers a call takes and gives back.
struct Registers {
  std::uint16_t ax = 0;
  std::uint16_t bx = 0;
  std::uint16_t cx = 0;
  std::uint16_t dx = 0;
  std::uint16_t si = 0;
  std::uint16_t di = 0;
};

// The flags a call leaves that the program reads: DOS sets the carry on a failure, and AX
// then holds its error code; the keyboard BIOS clears the zero flag when a key is waiting.
struct Flags {
  bool carry;
  bool zero;
};

template <std::uint8_t kNumber>
inline Flags interrupt(Registers& registers) {
  Flags flags;
  asm volatile("int %[number]"
               : "=@ccc"(flags.carry), "=@ccz"(flags.zero), "+a"(registers.ax), "+b"(registers.bx),
                 "+c"(registers.cx), "+d"(registers.dx), "+S"(registers.si), "+D"(registers.di)
               : [number] "i"(kNumber)
               : "memory", "cc");
  return flags;
}

// A DOS function: AH the function number. True when DOS reports a failure, its code in AX.
inline bool dos_fails(Registers& registers) { return interrupt<0x21>(registers).carry; }

inline void video_bios(Registers& registers) { interrupt<0x10>(registers); }

inline Flags keyboard_bios(Registers& registers) { return interrupt<0x16>(registers); }

constexpr std::uint16_t function(std::uint8_t ah, std::uint8_t al = 0) {
  return static_cast<std::uint16_t>(ah << 8 | al);
}
constexpr std::uint8_t high_byte(std::uint16_t word) {
  return static_cast<std::uint8_t>(word >> 8);
}
constexpr std::uint8_t low_byte(std::uint16_t word) { return static_cast<std::uint8_t>(word); }

// The offset of an object of the program in its segment, as DOS and the BIOS take addresses.
inline std::uint16_t offset_of(const volatile void* object) {
  return static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(object));
}

// An interrupt vector: where the handler of one interrupt number lies.
struct Vector {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
};

// DOS's vector for `number` (AH=35h, which gives it in ES:BX; ES is put back at once).
inline Vector vector_of(std::uint8_t number) {
  Vector vector;
  std::uint16_t ax = function(0x35, number);
  asm volatile(
      "pushw %%es\n\t"
      "int $0x21\n\t"
      "movw %%es, %[segment]\n\t"
      "popw %%es"
      : [segment] "=&r"(vector.segment), "=b"(vector.offset), "+a"(ax)
      :
      : "memory", "cc");
  return vector;
}

// Sets the vector for `number` (AH=25h, from DS:DX).
inline void set_vector(std::uint8_t number, const Vector& vector) {
  std::uint16_t ax = function(0x25, number);
  asm volatile(
      "pushw %%ds\n\t"
      "movw %w[segment], %%ds\n\t"
      "int $0x21\n\t"
      "popw %%ds"
      : "+a"(ax)
      : "d"(vector.offset), [segment] "r"(vector.segment)
      : "memory", "cc");
}

// The program's own segment, which its handlers lie in.
inline std::uint16_t program_segment() {
  std::uint16_t segment;
  asm("movw %%cs, %[segment]" : [segment] "=r"(segment));
  return segment;
}

}  // namespace merivol::dos

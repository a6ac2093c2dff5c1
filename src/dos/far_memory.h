#pragma once

#include <cstddef>
#include <cstdint>

// Memory outside the program's segment: the BIOS data area and the text display. Reached
// through FS, which the compiler never uses itself, or ES for a whole block, put back after.
namespace merivol::dos {

// The BIOS data area, and the fields of it the program reads.
inline constexpr std::uint16_t kBiosData = 0x0040;
inline constexpr std::uint16_t kBiosRowsLessOne = 0x0084;  // EGA and later; 0 before them
inline constexpr std::uint16_t kBiosPageStart = 0x004E;    // offset of the shown page

inline std::uint8_t far_byte(std::uint16_t segment, std::uint16_t offset) {
  std::uint8_t value;
  const std::uint32_t address = offset;
  asm volatile(
      "movw %w[segment], %%fs\n\t"
      "movb %%fs:(%[address]), %[value]"
      : [value] "=q"(value)
      : [segment] "r"(segment), [address] "r"(address)
      : "memory");
  return value;
}

inline std::uint16_t far_word(std::uint16_t segment, std::uint16_t offset) {
  std::uint16_t value;
  const std::uint32_t address = offset;
  asm volatile(
      "movw %w[segment], %%fs\n\t"
      "movw %%fs:(%[address]), %[value]"
      : [value] "=r"(value)
      : [segment] "r"(segment), [address] "r"(address)
      : "memory");
  return value;
}

// Copies `size` bytes of the program's segment to `segment`:`offset`.
inline void far_copy_to(std::uint16_t segment, std::uint16_t offset, const void* source,
                        std::size_t size) {
  std::uint32_t target = offset;
  asm volatile(
      "pushw %%es\n\t"
      "movw %w[segment], %%es\n\t"
      "rep movsb (%%esi), %%es:(%%edi)\n\t"
      "popw %%es"
      : "+S"(source), "+D"(target), "+c"(size)
      : [segment] "r"(segment)
      : "memory");
}

// Copies `size` bytes from `segment`:`offset` into the program's segment.
inline void far_copy_from(std::uint16_t segment, std::uint16_t offset, void* target,
                          std::size_t size) {
  std::uint32_t source = offset;
  asm volatile(
      "pushw %%ds\n\t"
      "movw %w[segment], %%ds\n\t"
      "rep movsb (%%esi), %%es:(%%edi)\n\t"
      "popw %%ds"
      : "+S"(source), "+D"(target), "+c"(size)
      : [segment] "r"(segment)
      : "memory");
}

}  // namespace merivol::dos

#pragma once

#include <cstdint>

namespace merivol {

// The colour byte of a cell: bits 0-3 foreground (0-15), bits 4-6 background (0-7),
// bit 7 blink.
struct TextAttribute {
  std::uint8_t value = 0x07;

  constexpr int foreground() const { return value & 0x0F; }
  constexpr int background() const { return (value >> 4) & 0x07; }
  constexpr bool blink() const { return (value & 0x80) != 0; }
  friend constexpr bool operator==(TextAttribute, TextAttribute) = default;
};

inline constexpr TextAttribute kStartAttribute{0x07};

}  // namespace merivol

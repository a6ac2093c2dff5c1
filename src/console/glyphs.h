#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace merivol {

// How code page 437 bytes are shown on a terminal: as their real glyphs in UTF-8, or as
// ASCII lookalikes where the terminal's locale is not UTF-8.
enum class GlyphSet { kUtf8, kAscii };

// The text that shows `byte` as one cell. Every byte has one, control codes included; a
// byte with no visible mark (0x00, 0x20, 0xFF) is shown as a single blank.
std::string_view glyph(GlyphSet set, std::uint8_t byte);

// The glyphs of all 256 bytes in one set, indexed by byte: for a caller that looks up many.
using GlyphTable = std::array<std::string_view, 256>;
const GlyphTable& glyph_table(GlyphSet set);

inline constexpr std::string_view kBlankGlyph = " ";

// Whether `byte` is shown as kBlankGlyph, in either set.
constexpr bool shows_as_blank(std::uint8_t byte) {
  return byte == 0x00 || byte == 0x20 || byte == 0xFF;
}

}  // namespace merivol

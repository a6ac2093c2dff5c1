#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace merivol {

// How code page 437 bytes are shown on a terminal: as their real glyphs in UTF-8, or as
// ASCII lookalikes where the terminal's locale is not UTF-8.
enum class GlyphSet { kUtf8, kAscii };

// The text that shows `byte` as one cell. Every byte has one, control codes included; a
// byte with no visible mark (0x00, 0x20, 0xFF) is shown as a single blank.
std::string_view glyph(GlyphSet set, std::uint8_t byte);

// The text of one glyph, held in place: every glyph takes at most three bytes of UTF-8, so
// a whole set fits in 1 KiB and a screen's lookups touch few cache lines.
class Glyph {
 public:
  static constexpr std::size_t kMaxBytes = 3;

  constexpr Glyph() = default;
  // Built while compiling only: a longer text stops the build.
  explicit consteval Glyph(std::string_view text) : size_(static_cast<std::uint8_t>(text.size())) {
    if (text.size() > kMaxBytes) throw "a glyph takes at most three bytes";
    for (std::size_t k = 0; k < text.size(); ++k) bytes_[k] = text[k];
  }

  constexpr std::string_view text() const { return {bytes_.data(), size_}; }
  friend constexpr bool operator==(const Glyph&, const Glyph&) = default;

 private:
  std::array<char, kMaxBytes> bytes_{};  // unused bytes stay 0, so equal texts compare equal
  std::uint8_t size_ = 0;
};

// The glyphs of all 256 bytes in one set, indexed by byte: for a caller that looks up many.
using GlyphTable = std::array<Glyph, 256>;
const GlyphTable& glyph_table(GlyphSet set);

// The same glyph as the UTF-8 set has for `byte`, as one UTF-16 code unit: the form a
// Windows console takes its characters in.
char16_t utf16_glyph(std::uint8_t byte);

inline constexpr std::string_view kBlankGlyph = " ";

// Whether `byte` is shown as kBlankGlyph, in either set.
constexpr bool shows_as_blank(std::uint8_t byte) {
  return byte == 0x00 || byte == 0x20 || byte == 0xFF;
}

}  // namespace merivol

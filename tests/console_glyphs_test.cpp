/*
 * Checks the glyph each of the 256 byte values is shown as, in the UTF-8 set and in the ASCII set.
 * Two helpers turn a looked-up glyph into a string, and the tests compare it with the C library's
 * converter, with a hand-written list, and with rules that hold over the whole byte range. Only
 * the comparison with the converter depends on the machine, and it is skipped where that converter
 * is absent.
 */
#include "console/glyphs.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <set>
#include <string>

namespace merivol {
namespace {

// Takes an int so that loops can count up to 255 and stop; an eight-bit counter would wrap to 0
// and never end.
std::string utf8_glyph(int byte) {
  return std::string(glyph(GlyphSet::kUtf8, static_cast<std::uint8_t>(byte)));
}
std::string ascii_glyph(int byte) {
  return std::string(glyph(GlyphSet::kAscii, static_cast<std::uint8_t>(byte)));
}

// The C library's own code page 437 converter, for the bytes it maps to graphic characters.
std::string converted_by_iconv(int byte) {
  // The target encoding comes first, the source second.
  iconv_t converter = iconv_open("UTF-8", "CP437");
  if (converter == reinterpret_cast<iconv_t>(-1)) return "";
  char in[1] = {static_cast<char>(byte)};
  char out[8] = {};
  // iconv moves the pointers and lowers the counts it is given, so it gets variables of its own
  // beside the arrays.
  char* in_at = in;
  char* out_at = out;
  std::size_t in_left = 1;
  std::size_t out_left = sizeof out;
  const std::size_t done = iconv(converter, &in_at, &in_left, &out_at, &out_left);
  // Closed before the result is examined, so a failed conversion releases the converter too.
  iconv_close(converter);
  if (done == static_cast<std::size_t>(-1)) return "";
  // The length is what was used of the buffer: a three-byte glyph leaves 5 of 8, and 8 - 5 = 3.
  return std::string(out, sizeof out - out_left);
}

TEST(Glyphs, UpperHalfMatchesTheCodePage) {
  if (converted_by_iconv(0x80).empty()) GTEST_SKIP() << "no CP437 converter";
  // 0xFF is left out because the converter gives a no-break space for it, while the glyph here is
  // a plain blank.
  for (int byte = 0x80; byte <= 0xFE; ++byte) {
    EXPECT_EQ(utf8_glyph(byte), converted_by_iconv(byte)) << "byte " << byte;
  }
}

struct KnownGlyph {
  int byte;
  std::string utf8;
  std::string ascii;
};

TEST(Glyphs, KnownGlyphsInBothSets) {
  const KnownGlyph known[] = {
      {0x00, " ", " "}, {0x01, "☺", "?"}, {0x02, "☻", "?"}, {0x03, "♥", "?"}, {0x07, "•", "?"},
      {0x0A, "◙", "?"}, {0x0D, "♪", "?"}, {0x1A, "→", "?"}, {0x1B, "←", "?"}, {0x20, " ", " "},
      {0x41, "A", "A"}, {0x7E, "~", "~"}, {0x7F, "⌂", "?"}, {0x80, "Ç", "?"}, {0xB0, "░", "#"},
      {0xB3, "│", "|"}, {0xBA, "║", "|"}, {0xB5, "╡", "+"}, {0xC4, "─", "-"}, {0xC5, "┼", "+"},
      {0xCD, "═", "="}, {0xD5, "╒", "+"}, {0xDA, "┌", "+"}, {0xDB, "█", "#"}, {0xDF, "▀", "#"},
      {0xE0, "α", "?"}, {0xF0, "≡", "="}, {0xFE, "■", "?"}, {0xFF, " ", " "},
  };
  for (const KnownGlyph& k : known) {
    EXPECT_EQ(utf8_glyph(k.byte), k.utf8) << "byte " << k.byte;
    EXPECT_EQ(ascii_glyph(k.byte), k.ascii) << "byte " << k.byte;
  }
}

// Each byte is its own glyph, one character wide; only the three blanks look alike.
TEST(Glyphs, EveryByteHasOneDistinctGlyph) {
  std::set<std::string> seen;
  for (int byte = 0; byte < 256; ++byte) {
    const std::string g = utf8_glyph(byte);
    ASSERT_FALSE(g.empty()) << "byte " << byte;
    // Where plain char is signed, a lead byte such as 0xE2 would be negative and pass for ASCII in
    // the comparisons below.
    const auto lead = static_cast<unsigned char>(g[0]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    EXPECT_EQ(g.size(), length) << "byte " << byte << ": one code point";
    if (lead < 0x80) {
      EXPECT_GE(lead, 0x20) << "byte " << byte << ": no control code is sent";
    }
    // 0x20 is not skipped, so the blank enters the set once and any further byte shown as a blank
    // fails.
    if (byte == 0x00 || byte == 0xFF) continue;
    EXPECT_TRUE(seen.insert(g).second) << "byte " << byte << " repeats " << g;
  }
}

TEST(Glyphs, BlankBytesAreThoseShownAsTheBlankGlyph) {
  for (const GlyphSet set : {GlyphSet::kUtf8, GlyphSet::kAscii}) {
    for (int byte = 0; byte < 256; ++byte) {
      const auto b = static_cast<std::uint8_t>(byte);
      EXPECT_EQ(shows_as_blank(b), glyph(set, b) == kBlankGlyph) << "byte " << byte;
    }
  }
}

TEST(Glyphs, AsciiSetIsPrintableAscii) {
  for (int byte = 0; byte < 256; ++byte) {
    const std::string g = ascii_glyph(byte);
    ASSERT_EQ(g.size(), 1u) << "byte " << byte;
    // A byte above 0x7F fails one of the two bounds whether char is signed or not.
    EXPECT_GE(g[0], 0x20) << "byte " << byte;
    EXPECT_LE(g[0], 0x7E) << "byte " << byte;
    if (byte >= 0x20 && byte <= 0x7E) {
      EXPECT_EQ(g[0], byte);
    }
  }
}

}  // namespace
}  // namespace merivol

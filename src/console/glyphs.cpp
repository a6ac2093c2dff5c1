#include "console/glyphs.h"

#include <array>

namespace merivol {
namespace {

// Printable ASCII, 0x20 to 0x7E, is the same in code page 437 and shows as itself in both
// sets. The tables below hold the other bytes: the control codes before it and the upper
// half after it.
constexpr std::uint8_t kFirstPrintable = 0x20;
constexpr std::uint8_t kFirstAbovePrintable = 0x7F;
using ControlTexts = std::array<std::string_view, kFirstPrintable>;
using UpperTexts = std::array<std::string_view, 256 - kFirstAbovePrintable>;

// Byte -> UTF-8 text of its code page 437 glyph. Control codes are shown as the symbols a
// PC display draws for them.
constexpr ControlTexts kUtf8Controls{{
    " ",             // 0x00 blank
    "\xE2\x98\xBA",  // 0x01 ☺ U+263A white smiling face
    "\xE2\x98\xBB",  // 0x02 ☻ U+263B black smiling face
    "\xE2\x99\xA5",  // 0x03 ♥ U+2665 black heart suit
    "\xE2\x99\xA6",  // 0x04 ♦ U+2666 black diamond suit
    "\xE2\x99\xA3",  // 0x05 ♣ U+2663 black club suit
    "\xE2\x99\xA0",  // 0x06 ♠ U+2660 black spade suit
    "\xE2\x80\xA2",  // 0x07 • U+2022 bullet
    "\xE2\x97\x98",  // 0x08 ◘ U+25D8 inverse bullet
    "\xE2\x97\x8B",  // 0x09 ○ U+25CB white circle
    "\xE2\x97\x99",  // 0x0A ◙ U+25D9 inverse white circle
    "\xE2\x99\x82",  // 0x0B ♂ U+2642 male sign
    "\xE2\x99\x80",  // 0x0C ♀ U+2640 female sign
    "\xE2\x99\xAA",  // 0x0D ♪ U+266A eighth note
    "\xE2\x99\xAB",  // 0x0E ♫ U+266B beamed eighth notes
    "\xE2\x98\xBC",  // 0x0F ☼ U+263C white sun with rays
    "\xE2\x96\xBA",  // 0x10 ► U+25BA black right-pointing pointer
    "\xE2\x97\x84",  // 0x11 ◄ U+25C4 black left-pointing pointer
    "\xE2\x86\x95",  // 0x12 ↕ U+2195 up down arrow
    "\xE2\x80\xBC",  // 0x13 ‼ U+203C double exclamation mark
    "\xC2\xB6",      // 0x14 ¶ U+00B6 pilcrow sign
    "\xC2\xA7",      // 0x15 § U+00A7 section sign
    "\xE2\x96\xAC",  // 0x16 ▬ U+25AC black rectangle
    "\xE2\x86\xA8",  // 0x17 ↨ U+21A8 up down arrow with base
    "\xE2\x86\x91",  // 0x18 ↑ U+2191 upwards arrow
    "\xE2\x86\x93",  // 0x19 ↓ U+2193 downwards arrow
    "\xE2\x86\x92",  // 0x1A → U+2192 rightwards arrow
    "\xE2\x86\x90",  // 0x1B ← U+2190 leftwards arrow
    "\xE2\x88\x9F",  // 0x1C ∟ U+221F right angle
    "\xE2\x86\x94",  // 0x1D ↔ U+2194 left right arrow
    "\xE2\x96\xB2",  // 0x1E ▲ U+25B2 black up-pointing triangle
    "\xE2\x96\xBC",  // 0x1F ▼ U+25BC black down-pointing triangle
}};
constexpr UpperTexts kUtf8Upper{{
    "\xE2\x8C\x82",  // 0x7F ⌂ U+2302 house
    "\xC3\x87",      // 0x80 Ç U+00C7 latin capital letter c with cedilla
    "\xC3\xBC",      // 0x81 ü U+00FC latin small letter u with diaeresis
    "\xC3\xA9",      // 0x82 é U+00E9 latin small letter e with acute
    "\xC3\xA2",      // 0x83 â U+00E2 latin small letter a with circumflex
    "\xC3\xA4",      // 0x84 ä U+00E4 latin small letter a with diaeresis
    "\xC3\xA0",      // 0x85 à U+00E0 latin small letter a with grave
    "\xC3\xA5",      // 0x86 å U+00E5 latin small letter a with ring above
    "\xC3\xA7",      // 0x87 ç U+00E7 latin small letter c with cedilla
    "\xC3\xAA",      // 0x88 ê U+00EA latin small letter e with circumflex
    "\xC3\xAB",      // 0x89 ë U+00EB latin small letter e with diaeresis
    "\xC3\xA8",      // 0x8A è U+00E8 latin small letter e with grave
    "\xC3\xAF",      // 0x8B ï U+00EF latin small letter i with diaeresis
    "\xC3\xAE",      // 0x8C î U+00EE latin small letter i with circumflex
    "\xC3\xAC",      // 0x8D ì U+00EC latin small letter i with grave
    "\xC3\x84",      // 0x8E Ä U+00C4 latin capital letter a with diaeresis
    "\xC3\x85",      // 0x8F Å U+00C5 latin capital letter a with ring above
    "\xC3\x89",      // 0x90 É U+00C9 latin capital letter e with acute
    "\xC3\xA6",      // 0x91 æ U+00E6 latin small letter ae
    "\xC3\x86",      // 0x92 Æ U+00C6 latin capital letter ae
    "\xC3\xB4",      // 0x93 ô U+00F4 latin small letter o with circumflex
    "\xC3\xB6",      // 0x94 ö U+00F6 latin small letter o with diaeresis
    "\xC3\xB2",      // 0x95 ò U+00F2 latin small letter o with grave
    "\xC3\xBB",      // 0x96 û U+00FB latin small letter u with circumflex
    "\xC3\xB9",      // 0x97 ù U+00F9 latin small letter u with grave
    "\xC3\xBF",      // 0x98 ÿ U+00FF latin small letter y with diaeresis
    "\xC3\x96",      // 0x99 Ö U+00D6 latin capital letter o with diaeresis
    "\xC3\x9C",      // 0x9A Ü U+00DC latin capital letter u with diaeresis
    "\xC2\xA2",      // 0x9B ¢ U+00A2 cent sign
    "\xC2\xA3",      // 0x9C £ U+00A3 pound sign
    "\xC2\xA5",      // 0x9D ¥ U+00A5 yen sign
    "\xE2\x82\xA7",  // 0x9E ₧ U+20A7 peseta sign
    "\xC6\x92",      // 0x9F ƒ U+0192 latin small letter f with hook
    "\xC3\xA1",      // 0xA0 á U+00E1 latin small letter a with acute
    "\xC3\xAD",      // 0xA1 í U+00ED latin small letter i with acute
    "\xC3\xB3",      // 0xA2 ó U+00F3 latin small letter o with acute
    "\xC3\xBA",      // 0xA3 ú U+00FA latin small letter u with acute
    "\xC3\xB1",      // 0xA4 ñ U+00F1 latin small letter n with tilde
    "\xC3\x91",      // 0xA5 Ñ U+00D1 latin capital letter n with tilde
    "\xC2\xAA",      // 0xA6 ª U+00AA feminine ordinal indicator
    "\xC2\xBA",      // 0xA7 º U+00BA masculine ordinal indicator
    "\xC2\xBF",      // 0xA8 ¿ U+00BF inverted question mark
    "\xE2\x8C\x90",  // 0xA9 ⌐ U+2310 reversed not sign
    "\xC2\xAC",      // 0xAA ¬ U+00AC not sign
    "\xC2\xBD",      // 0xAB ½ U+00BD vulgar fraction one half
    "\xC2\xBC",      // 0xAC ¼ U+00BC vulgar fraction one quarter
    "\xC2\xA1",      // 0xAD ¡ U+00A1 inverted exclamation mark
    "\xC2\xAB",      // 0xAE « U+00AB left-pointing double angle quotation mark
    "\xC2\xBB",      // 0xAF » U+00BB right-pointing double angle quotation mark
    "\xE2\x96\x91",  // 0xB0 ░ U+2591 light shade
    "\xE2\x96\x92",  // 0xB1 ▒ U+2592 medium shade
    "\xE2\x96\x93",  // 0xB2 ▓ U+2593 dark shade
    "\xE2\x94\x82",  // 0xB3 │ U+2502 box drawings light vertical
    "\xE2\x94\xA4",  // 0xB4 ┤ U+2524 box drawings light vertical and left
    "\xE2\x95\xA1",  // 0xB5 ╡ U+2561 box drawings vertical single and left double
    "\xE2\x95\xA2",  // 0xB6 ╢ U+2562 box drawings vertical double and left single
    "\xE2\x95\x96",  // 0xB7 ╖ U+2556 box drawings down double and left single
    "\xE2\x95\x95",  // 0xB8 ╕ U+2555 box drawings down single and left double
    "\xE2\x95\xA3",  // 0xB9 ╣ U+2563 box drawings double vertical and left
    "\xE2\x95\x91",  // 0xBA ║ U+2551 box drawings double vertical
    "\xE2\x95\x97",  // 0xBB ╗ U+2557 box drawings double down and left
    "\xE2\x95\x9D",  // 0xBC ╝ U+255D box drawings double up and left
    "\xE2\x95\x9C",  // 0xBD ╜ U+255C box drawings up double and left single
    "\xE2\x95\x9B",  // 0xBE ╛ U+255B box drawings up single and left double
    "\xE2\x94\x90",  // 0xBF ┐ U+2510 box drawings light down and left
    "\xE2\x94\x94",  // 0xC0 └ U+2514 box drawings light up and right
    "\xE2\x94\xB4",  // 0xC1 ┴ U+2534 box drawings light up and horizontal
    "\xE2\x94\xAC",  // 0xC2 ┬ U+252C box drawings light down and horizontal
    "\xE2\x94\x9C",  // 0xC3 ├ U+251C box drawings light vertical and right
    "\xE2\x94\x80",  // 0xC4 ─ U+2500 box drawings light horizontal
    "\xE2\x94\xBC",  // 0xC5 ┼ U+253C box drawings light vertical and horizontal
    "\xE2\x95\x9E",  // 0xC6 ╞ U+255E box drawings vertical single and right double
    "\xE2\x95\x9F",  // 0xC7 ╟ U+255F box drawings vertical double and right single
    "\xE2\x95\x9A",  // 0xC8 ╚ U+255A box drawings double up and right
    "\xE2\x95\x94",  // 0xC9 ╔ U+2554 box drawings double down and right
    "\xE2\x95\xA9",  // 0xCA ╩ U+2569 box drawings double up and horizontal
    "\xE2\x95\xA6",  // 0xCB ╦ U+2566 box drawings double down and horizontal
    "\xE2\x95\xA0",  // 0xCC ╠ U+2560 box drawings double vertical and right
    "\xE2\x95\x90",  // 0xCD ═ U+2550 box drawings double horizontal
    "\xE2\x95\xAC",  // 0xCE ╬ U+256C box drawings double vertical and horizontal
    "\xE2\x95\xA7",  // 0xCF ╧ U+2567 box drawings up single and horizontal double
    "\xE2\x95\xA8",  // 0xD0 ╨ U+2568 box drawings up double and horizontal single
    "\xE2\x95\xA4",  // 0xD1 ╤ U+2564 box drawings down single and horizontal double
    "\xE2\x95\xA5",  // 0xD2 ╥ U+2565 box drawings down double and horizontal single
    "\xE2\x95\x99",  // 0xD3 ╙ U+2559 box drawings up double and right single
    "\xE2\x95\x98",  // 0xD4 ╘ U+2558 box drawings up single and right double
    "\xE2\x95\x92",  // 0xD5 ╒ U+2552 box drawings down single and right double
    "\xE2\x95\x93",  // 0xD6 ╓ U+2553 box drawings down double and right single
    "\xE2\x95\xAB",  // 0xD7 ╫ U+256B box drawings vertical double and horizontal single
    "\xE2\x95\xAA",  // 0xD8 ╪ U+256A box drawings vertical single and horizontal double
    "\xE2\x94\x98",  // 0xD9 ┘ U+2518 box drawings light up and left
    "\xE2\x94\x8C",  // 0xDA ┌ U+250C box drawings light down and right
    "\xE2\x96\x88",  // 0xDB █ U+2588 full block
    "\xE2\x96\x84",  // 0xDC ▄ U+2584 lower half block
    "\xE2\x96\x8C",  // 0xDD ▌ U+258C left half block
    "\xE2\x96\x90",  // 0xDE ▐ U+2590 right half block
    "\xE2\x96\x80",  // 0xDF ▀ U+2580 upper half block
    "\xCE\xB1",      // 0xE0 α U+03B1 greek small letter alpha
    "\xC3\x9F",      // 0xE1 ß U+00DF latin small letter sharp s
    "\xCE\x93",      // 0xE2 Γ U+0393 greek capital letter gamma
    "\xCF\x80",      // 0xE3 π U+03C0 greek small letter pi
    "\xCE\xA3",      // 0xE4 Σ U+03A3 greek capital letter sigma
    "\xCF\x83",      // 0xE5 σ U+03C3 greek small letter sigma
    "\xC2\xB5",      // 0xE6 µ U+00B5 micro sign
    "\xCF\x84",      // 0xE7 τ U+03C4 greek small letter tau
    "\xCE\xA6",      // 0xE8 Φ U+03A6 greek capital letter phi
    "\xCE\x98",      // 0xE9 Θ U+0398 greek capital letter theta
    "\xCE\xA9",      // 0xEA Ω U+03A9 greek capital letter omega
    "\xCE\xB4",      // 0xEB δ U+03B4 greek small letter delta
    "\xE2\x88\x9E",  // 0xEC ∞ U+221E infinity
    "\xCF\x86",      // 0xED φ U+03C6 greek small letter phi
    "\xCE\xB5",      // 0xEE ε U+03B5 greek small letter epsilon
    "\xE2\x88\xA9",  // 0xEF ∩ U+2229 intersection
    "\xE2\x89\xA1",  // 0xF0 ≡ U+2261 identical to
    "\xC2\xB1",      // 0xF1 ± U+00B1 plus-minus sign
    "\xE2\x89\xA5",  // 0xF2 ≥ U+2265 greater-than or equal to
    "\xE2\x89\xA4",  // 0xF3 ≤ U+2264 less-than or equal to
    "\xE2\x8C\xA0",  // 0xF4 ⌠ U+2320 top half integral
    "\xE2\x8C\xA1",  // 0xF5 ⌡ U+2321 bottom half integral
    "\xC3\xB7",      // 0xF6 ÷ U+00F7 division sign
    "\xE2\x89\x88",  // 0xF7 ≈ U+2248 almost equal to
    "\xC2\xB0",      // 0xF8 ° U+00B0 degree sign
    "\xE2\x88\x99",  // 0xF9 ∙ U+2219 bullet operator
    "\xC2\xB7",      // 0xFA · U+00B7 middle dot
    "\xE2\x88\x9A",  // 0xFB √ U+221A square root
    "\xE2\x81\xBF",  // 0xFC ⁿ U+207F superscript latin small letter n
    "\xC2\xB2",      // 0xFD ² U+00B2 superscript two
    "\xE2\x96\xA0",  // 0xFE ■ U+25A0 black square
    " ",             // 0xFF no-break space, shown as a blank
}};

// Byte -> ASCII lookalike: lines and blocks drawn with - = | + #, everything else '?'.
constexpr ControlTexts kAsciiControls{{
    " ",  // 0x00 blank
    "?",  // 0x01 ☺
    "?",  // 0x02 ☻
    "?",  // 0x03 ♥
    "?",  // 0x04 ♦
    "?",  // 0x05 ♣
    "?",  // 0x06 ♠
    "?",  // 0x07 •
    "?",  // 0x08 ◘
    "?",  // 0x09 ○
    "?",  // 0x0A ◙
    "?",  // 0x0B ♂
    "?",  // 0x0C ♀
    "?",  // 0x0D ♪
    "?",  // 0x0E ♫
    "?",  // 0x0F ☼
    "?",  // 0x10 ►
    "?",  // 0x11 ◄
    "?",  // 0x12 ↕
    "?",  // 0x13 ‼
    "?",  // 0x14 ¶
    "?",  // 0x15 §
    "?",  // 0x16 ▬
    "?",  // 0x17 ↨
    "?",  // 0x18 ↑
    "?",  // 0x19 ↓
    "?",  // 0x1A →
    "?",  // 0x1B ←
    "?",  // 0x1C ∟
    "?",  // 0x1D ↔
    "?",  // 0x1E ▲
    "?",  // 0x1F ▼
}};
constexpr UpperTexts kAsciiUpper{{
    "?",  // 0x7F ⌂
    "?",  // 0x80 Ç
    "?",  // 0x81 ü
    "?",  // 0x82 é
    "?",  // 0x83 â
    "?",  // 0x84 ä
    "?",  // 0x85 à
    "?",  // 0x86 å
    "?",  // 0x87 ç
    "?",  // 0x88 ê
    "?",  // 0x89 ë
    "?",  // 0x8A è
    "?",  // 0x8B ï
    "?",  // 0x8C î
    "?",  // 0x8D ì
    "?",  // 0x8E Ä
    "?",  // 0x8F Å
    "?",  // 0x90 É
    "?",  // 0x91 æ
    "?",  // 0x92 Æ
    "?",  // 0x93 ô
    "?",  // 0x94 ö
    "?",  // 0x95 ò
    "?",  // 0x96 û
    "?",  // 0x97 ù
    "?",  // 0x98 ÿ
    "?",  // 0x99 Ö
    "?",  // 0x9A Ü
    "?",  // 0x9B ¢
    "?",  // 0x9C £
    "?",  // 0x9D ¥
    "?",  // 0x9E ₧
    "?",  // 0x9F ƒ
    "?",  // 0xA0 á
    "?",  // 0xA1 í
    "?",  // 0xA2 ó
    "?",  // 0xA3 ú
    "?",  // 0xA4 ñ
    "?",  // 0xA5 Ñ
    "?",  // 0xA6 ª
    "?",  // 0xA7 º
    "?",  // 0xA8 ¿
    "?",  // 0xA9 ⌐
    "?",  // 0xAA ¬
    "?",  // 0xAB ½
    "?",  // 0xAC ¼
    "?",  // 0xAD ¡
    "?",  // 0xAE «
    "?",  // 0xAF »
    "#",  // 0xB0 ░
    "#",  // 0xB1 ▒
    "#",  // 0xB2 ▓
    "|",  // 0xB3 │
    "+",  // 0xB4 ┤
    "+",  // 0xB5 ╡
    "+",  // 0xB6 ╢
    "+",  // 0xB7 ╖
    "+",  // 0xB8 ╕
    "+",  // 0xB9 ╣
    "|",  // 0xBA ║
    "+",  // 0xBB ╗
    "+",  // 0xBC ╝
    "+",  // 0xBD ╜
    "+",  // 0xBE ╛
    "+",  // 0xBF ┐
    "+",  // 0xC0 └
    "+",  // 0xC1 ┴
    "+",  // 0xC2 ┬
    "+",  // 0xC3 ├
    "-",  // 0xC4 ─
    "+",  // 0xC5 ┼
    "+",  // 0xC6 ╞
    "+",  // 0xC7 ╟
    "+",  // 0xC8 ╚
    "+",  // 0xC9 ╔
    "+",  // 0xCA ╩
    "+",  // 0xCB ╦
    "+",  // 0xCC ╠
    "=",  // 0xCD ═
    "+",  // 0xCE ╬
    "+",  // 0xCF ╧
    "+",  // 0xD0 ╨
    "+",  // 0xD1 ╤
    "+",  // 0xD2 ╥
    "+",  // 0xD3 ╙
    "+",  // 0xD4 ╘
    "+",  // 0xD5 ╒
    "+",  // 0xD6 ╓
    "+",  // 0xD7 ╫
    "+",  // 0xD8 ╪
    "+",  // 0xD9 ┘
    "+",  // 0xDA ┌
    "#",  // 0xDB █
    "#",  // 0xDC ▄
    "#",  // 0xDD ▌
    "#",  // 0xDE ▐
    "#",  // 0xDF ▀
    "?",  // 0xE0 α
    "?",  // 0xE1 ß
    "?",  // 0xE2 Γ
    "?",  // 0xE3 π
    "?",  // 0xE4 Σ
    "?",  // 0xE5 σ
    "?",  // 0xE6 µ
    "?",  // 0xE7 τ
    "?",  // 0xE8 Φ
    "?",  // 0xE9 Θ
    "?",  // 0xEA Ω
    "?",  // 0xEB δ
    "?",  // 0xEC ∞
    "?",  // 0xED φ
    "?",  // 0xEE ε
    "?",  // 0xEF ∩
    "=",  // 0xF0 ≡ (three bars: nearest is the equals sign)
    "?",  // 0xF1 ±
    "?",  // 0xF2 ≥
    "?",  // 0xF3 ≤
    "?",  // 0xF4 ⌠
    "?",  // 0xF5 ⌡
    "?",  // 0xF6 ÷
    "?",  // 0xF7 ≈
    "?",  // 0xF8 °
    "?",  // 0xF9 ∙
    "?",  // 0xFA ·
    "?",  // 0xFB √
    "?",  // 0xFC ⁿ
    "?",  // 0xFD ²
    "?",  // 0xFE ■
    " ",  // 0xFF blank
}};

// The tables as the program keeps them: each text packed into its entry, printable ASCII
// in between as itself. A row left out of a table stops the build.
consteval GlyphTable packed(const ControlTexts& controls, const UpperTexts& upper) {
  GlyphTable table;
  std::size_t byte = 0;
  const auto put = [&](std::string_view text) consteval {
    if (text.empty()) throw "every byte has a glyph";
    table[byte++] = Glyph(text);
  };
  for (const std::string_view text : controls) put(text);
  while (byte < kFirstAbovePrintable) {
    const char itself = static_cast<char>(byte);
    put(std::string_view(&itself, 1));
  }
  for (const std::string_view text : upper) put(text);
  return table;
}

constexpr GlyphTable kUtf8Glyphs = packed(kUtf8Controls, kUtf8Upper);
constexpr GlyphTable kAsciiGlyphs = packed(kAsciiControls, kAsciiUpper);

// The code point of a glyph of at most three bytes of UTF-8: every glyph of the code page
// lies in the Basic Multilingual Plane, so it is one UTF-16 code unit.
consteval char16_t code_point(std::string_view utf8) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(utf8[k]); };
  switch (utf8.size()) {
    case 1:
      return byte(0);
    case 2:
      return static_cast<char16_t>(((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F));
    case 3:
      return static_cast<char16_t>(((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) |
                                   (byte(2) & 0x3F));
  }
  throw "a glyph takes one to three bytes";
}

consteval std::array<char16_t, 256> utf16_of(const GlyphTable& glyphs) {
  std::array<char16_t, 256> table{};
  for (std::size_t byte = 0; byte < glyphs.size(); ++byte) {
    table[byte] = code_point(glyphs[byte].text());
  }
  return table;
}

constexpr std::array<char16_t, 256> kUtf16Glyphs = utf16_of(kUtf8Glyphs);

}  // namespace

const GlyphTable& glyph_table(GlyphSet set) {
  return set == GlyphSet::kUtf8 ? kUtf8Glyphs : kAsciiGlyphs;
}

std::string_view glyph(GlyphSet set, std::uint8_t byte) { return glyph_table(set)[byte].text(); }

char16_t utf16_glyph(std::uint8_t byte) { return kUtf16Glyphs[byte]; }

}  // namespace merivol

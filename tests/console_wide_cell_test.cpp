// Cells as a Windows console takes them: UTF-16 glyphs from the code page 437 table, the
// colour byte as the console's attribute, and the columns of a row that must be written.
#include "console/wide_cell.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "console/glyphs.h"
#include "support/case_names.h"

namespace merivol {
namespace {

// UTF-8 of one code unit of the Basic Multilingual Plane.
std::string utf8_of(char16_t unit) {
  // A code unit has 16 bits, so three bytes are the longest form needed. A surrogate half would be
  // encoded on its own, which is not valid UTF-8, so callers must pass whole characters.
  const unsigned value = unit;
  if (value < 0x80) return std::string(1, static_cast<char>(value));
  if (value < 0x800) {
    // U+00E9 gives 0xC3 0xA9. The casts are required, because narrowing an int to char inside
    // braces does not compile.
    return {static_cast<char>(0xC0 | (value >> 6)), static_cast<char>(0x80 | (value & 0x3F))};
  }
  // Four, six and six bits from the top: U+2500 gives 0xE2 0x94 0x80.
  return {static_cast<char>(0xE0 | (value >> 12)), static_cast<char>(0x80 | ((value >> 6) & 0x3F)),
          static_cast<char>(0x80 | (value & 0x3F))};
}

TEST(Utf16Glyphs, ShowEveryByteAsTheUtf8SetDoes) {
  // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would never
  // end.
  for (int byte = 0; byte < 256; ++byte) {
    const auto b = static_cast<std::uint8_t>(byte);
    EXPECT_EQ(utf8_of(utf16_glyph(b)), glyph(GlyphSet::kUtf8, b)) << "byte " << byte;
  }
}

struct WideCellCase {
  const char* name;
  Cell cell;
  WideCell wide;
};

class WideCellOf : public ::testing::TestWithParam<WideCellCase> {};

TEST_P(WideCellOf, KeepsGlyphAndColours) {
  const WideCell wide = wide_cell(GetParam().cell);
  // Compared as numbers, so that a mismatch prints code unit values rather than characters.
  EXPECT_EQ(static_cast<unsigned>(wide.glyph), static_cast<unsigned>(GetParam().wide.glyph));
  EXPECT_EQ(wide.attribute, GetParam().wide.attribute);
}

// The expected attribute is the cell's with bit 7 cleared: 0x84 becomes 0x04 and 0xF3 becomes
// 0x73, while 0x1B has that bit clear and stays as it is.
INSTANTIATE_TEST_SUITE_P(
    Cells, WideCellOf,
    ::testing::Values(WideCellCase{"LetterInLightGrey", {0x41, {0x07}}, {u'A', 0x07}},
                      WideCellCase{"BannerLineInCyan", {0xC4, {0x03}}, {u'\u2500', 0x03}},
                      WideCellCase{"TripleBarInCyan", {0xF0, {0x03}}, {u'\u2261', 0x03}},
                      WideCellCase{"FrameCornerInLightGrey", {0xD5, {0x07}}, {u'\u2552', 0x07}},
                      WideCellCase{"SidePieceInDarkGrey", {0xB5, {0x08}}, {u'\u2561', 0x08}},
                      WideCellCase{"BlockInYellow", {0xDB, {0x0E}}, {u'\u2588', 0x0E}},
                      WideCellCase{"NulByteIsABlank", {0x00, {0x07}}, {u' ', 0x07}},
                      WideCellCase{"ByteFFIsABlank", {0xFF, {0x07}}, {u' ', 0x07}},
                      WideCellCase{"CarriageReturnIsItsGlyph", {0x0D, {0x07}}, {u'\u266A', 0x07}},
                      WideCellCase{"BackgroundKept", {0x41, {0x1B}}, {u'A', 0x1B}},
                      WideCellCase{"BlinkDropped", {0x41, {0x84}}, {u'A', 0x04}},
                      WideCellCase{"BlinkDroppedBackgroundKept", {0x41, {0xF3}}, {u'A', 0x73}}),
    case_name);

// A row of cells from their bytes, all in one attribute unless `recoloured` names a column.
std::vector<Cell> row_of(const std::string& bytes, int recoloured = 0) {
  std::vector<Cell> row;
  for (const char byte : bytes) row.push_back(Cell{static_cast<std::uint8_t>(byte), {0x07}});
  // Columns count from 1 and 0 recolours nothing; 4 changes index 3. The index is unchecked, so
  // the column must not exceed the length of `bytes`.
  if (recoloured > 0) row[static_cast<std::size_t>(recoloured - 1)].attribute = {0x0E};
  return row;
}

struct RowChangeCase {
  const char* name;
  std::vector<Cell> wanted;
  std::vector<Cell> shown;
  // Both ends are inclusive and count from 1; no value means that the rows are equal.
  std::optional<ChangedColumns> change;
};

class RowChange : public ::testing::TestWithParam<RowChangeCase> {};

TEST_P(RowChange, SpansTheFirstToTheLastChangedCell) {
  EXPECT_EQ(changed_columns(GetParam().wanted, GetParam().shown), GetParam().change);
}

// In TwoApart only columns 2 and 5 differ, yet the unchanged 3 and 4 fall inside the one span.
// ColourOnly has equal bytes, so the attribute alone must count as a change.
INSTANTIATE_TEST_SUITE_P(
    Rows, RowChange,
    ::testing::Values(
        RowChangeCase{"Unchanged", row_of("abcdef"), row_of("abcdef"), std::nullopt},
        RowChangeCase{"FirstCell", row_of("Xbcdef"), row_of("abcdef"), ChangedColumns{1, 1}},
        RowChangeCase{"LastCell", row_of("abcdeX"), row_of("abcdef"), ChangedColumns{6, 6}},
        RowChangeCase{"TwoApart", row_of("aXcdXf"), row_of("abcdef"), ChangedColumns{2, 5}},
        RowChangeCase{"ColourOnly", row_of("abcdef", 4), row_of("abcdef"), ChangedColumns{4, 4}},
        RowChangeCase{"Everything", row_of("uvwxyz"), row_of("abcdef"), ChangedColumns{1, 6}}),
    case_name);

}  // namespace
}  // namespace merivol

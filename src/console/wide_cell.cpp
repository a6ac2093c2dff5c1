/*
 * Converts screen cells to console cells and narrows a row's update to one span by scanning it
 * from both ends.
 */
#include "console/wide_cell.h"

#include "console/glyphs.h"

namespace merivol {
namespace {

// Clears bit 7 alone: 0x9E becomes 0x1E.
constexpr std::uint16_t kColourBits = 0x7F;

}  // namespace

WideCell wide_cell(const Cell& cell) {
  return {utf16_glyph(cell.character),
          static_cast<std::uint16_t>(cell.attribute.value & kColourBits)};
}

std::optional<ChangedColumns> changed_columns(std::span<const Cell> wanted,
                                              std::span<const Cell> shown) {
  std::size_t first = 0;
  while (first < wanted.size() && wanted[first] == shown[first]) ++first;
  if (first == wanted.size()) return std::nullopt;
  // The cell at first is known to differ, so the backward scan stops there at the latest and needs
  // no bounds check.
  std::size_t last = wanted.size() - 1;
  while (wanted[last] == shown[last]) --last;
  return ChangedColumns{static_cast<int>(first) + 1, static_cast<int>(last) + 1};
}

}  // namespace merivol

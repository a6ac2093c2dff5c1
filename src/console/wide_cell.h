#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "console/console_screen.h"

namespace merivol {

// A cell as a Windows console takes it (a CHAR_INFO): the glyph as one UTF-16 code unit and
// the console's attribute word.
struct WideCell {
  char16_t glyph;
  std::uint16_t attribute;
  friend constexpr bool operator==(const WideCell&, const WideCell&) = default;
};

// The console keeps the PC's colour bits in the PC's order (bits 0-3 foreground, 4-6
// background), so those pass unchanged. It cannot blink, and its bit 7 would make the
// background bright, a colour the screen model never makes (backgrounds 8 to 15 show as 0
// to 7): the blink bit is dropped.
WideCell wide_cell(const Cell& cell);

// The columns of one row that a display must write to show `wanted` where it shows `shown`:
// from the first cell that differs to the last one, 1-based.
struct ChangedColumns {
  int first;
  int last;
  friend constexpr bool operator==(const ChangedColumns&, const ChangedColumns&) = default;
};

// Nothing when the row is shown as wanted. Both rows have the same length.
std::optional<ChangedColumns> changed_columns(std::span<const Cell> wanted,
                                              std::span<const Cell> shown);

}  // namespace merivol

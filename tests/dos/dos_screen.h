#pragma once

// The text display a test expects after MERIVOL.COM, cell by cell: the code page 437
// character and the colour byte of every cell, and the comparison with what SCRDUMP.COM read.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dos/dosbox_run.h"
#include "support/expected_screen.h"

namespace merivol::testing {

class DosExpectedScreen {
 public:
  // Every cell a blank in `attribute`.
  DosExpectedScreen(int rows, int columns, std::uint8_t attribute);

  // The text, UTF-8 as the tests write it, in its code page 437 bytes, each cell in the
  // paint's foreground on black.
  void paint(const Paint& paint);
  void paint(const std::vector<Paint>& paints);

  int rows() const { return rows_; }
  int columns() const { return columns_; }
  std::uint8_t character(int row, int column) const;
  std::uint8_t attribute(int row, int column) const;

 private:
  std::size_t index(int row, int column) const;

  int rows_;
  int columns_;
  std::vector<std::uint8_t> characters_;
  std::vector<std::uint8_t> attributes_;
};

// The code page 437 bytes of UTF-8 text.
std::string code_page_437(std::string_view utf8);

// The status screen as MERIVOL.COM leaves it: cleared in cyan on black (colour 3), the frame
// and `outcome` painted over it.
DosExpectedScreen dos_status_screen(const std::vector<Paint>& outcome, int rows = 25,
                                    int columns = 80);

// The error line for `code` at `site`, on row 8 in light grey on black.
Paint error_line(int code, int site, int row = 8);

// Every cell of `actual` against `expected`, character and colour byte; lists the first
// mismatches and the rows as the display shows them.
::testing::AssertionResult cells_match(const DosScreen& actual, const DosExpectedScreen& expected);

}  // namespace merivol::testing

/*
 * Builds the display a test expects, cell by cell, and compares it with a dumped one. Paints
 * arrive as UTF-8, pass through iconv to become one code page 437 byte per cell, and land in two
 * parallel arrays, characters and colour bytes, that share one index. Later paints overwrite
 * earlier ones, so their order decides the result. The comparison reads both screens through the
 * same 1-based rows and columns, and a failure turns the actual rows back into UTF-8 for the
 * message.
 */
#include "dos/dos_screen.h"

#include <iconv.h>

#include <sstream>
#include <stdexcept>

#include "support/status_picture.h"

namespace merivol::testing {
namespace {

// Two digits from the low eight bits, the high half first: 0x1F gives "1F".
std::string hex(unsigned value) {
  static const char digits[] = "0123456789ABCDEF";
  return std::string{digits[(value >> 4) & 15], digits[value & 15]};
}

// A row of the display as text, the characters read as code page 437.
std::string row_as_text(const DosScreen& screen, int row) {
  std::string bytes;
  for (int column = 1; column <= screen.columns; ++column) {
    bytes += static_cast<char>(screen.character(row, column));
  }
  while (!bytes.empty() && bytes.back() == ' ') bytes.pop_back();
  iconv_t to_utf8 = iconv_open("UTF-8", "IBM437");
  // No code page 437 character needs more than three bytes in UTF-8. A blank row has been trimmed
  // to nothing by now and comes back empty, which cells_match relies on to find the last written
  // row.
  std::string text(bytes.size() * 3 + 1, '\0');
  char* in = bytes.data();
  std::size_t in_left = bytes.size();
  char* out = text.data();
  std::size_t out_left = text.size();
  iconv(to_utf8, &in, &in_left, &out, &out_left);
  iconv_close(to_utf8);
  text.resize(text.size() - out_left);
  return text;
}

}  // namespace

DosExpectedScreen::DosExpectedScreen(int rows, int columns, std::uint8_t attribute)
    : rows_(rows),
      columns_(columns),
      characters_(static_cast<std::size_t>(rows * columns), ' '),
      attributes_(static_cast<std::size_t>(rows * columns), attribute) {}

// Rows and columns count from 1: at 80 columns, row 2, column 1 is index 80. The check on the
// column matters by itself, since column 81 of row 1 would otherwise land on that same cell; text
// past the edge throws instead of wrapping.
std::size_t DosExpectedScreen::index(int row, int column) const {
  if (row < 1 || row > rows_ || column < 1 || column > columns_) {
    throw std::out_of_range("expected display has no cell at row " + std::to_string(row) +
                            ", column " + std::to_string(column));
  }
  return static_cast<std::size_t>((row - 1) * columns_ + (column - 1));
}

void DosExpectedScreen::paint(const Paint& paint) {
  int column = paint.column;
  for (const char byte : code_page_437(paint.text)) {
    // The loop runs over converted bytes, not UTF-8 ones, so a box-drawing character advances the
    // column by one.
    const std::size_t at = index(paint.row, column++);
    characters_[at] = static_cast<std::uint8_t>(byte);
    attributes_[at] = static_cast<std::uint8_t>(paint.foreground);
  }
}

void DosExpectedScreen::paint(const std::vector<Paint>& paints) {
  for (const Paint& each : paints) paint(each);
}

std::uint8_t DosExpectedScreen::character(int row, int column) const {
  return characters_[index(row, column)];
}

std::uint8_t DosExpectedScreen::attribute(int row, int column) const {
  return attributes_[index(row, column)];
}

std::string code_page_437(std::string_view utf8) {
  iconv_t to_437 = iconv_open("IBM437", "UTF-8");
  if (to_437 == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("no IBM437 in iconv");
  std::string in_bytes(utf8);
  // Each code page 437 byte uses up at least one byte of UTF-8, so the input's length is always
  // room enough.
  std::string bytes(utf8.size(), '\0');
  char* in = in_bytes.data();
  std::size_t in_left = in_bytes.size();
  char* out = bytes.data();
  std::size_t out_left = bytes.size();
  const std::size_t done = iconv(to_437, &in, &in_left, &out, &out_left);
  // Closed before the result is checked, so that the throw below leaves no descriptor open.
  iconv_close(to_437);
  if (done == static_cast<std::size_t>(-1) || in_left != 0) {
    throw std::runtime_error("not code page 437: " + std::string(utf8));
  }
  bytes.resize(bytes.size() - out_left);
  return bytes;
}

DosExpectedScreen dos_status_screen(const std::vector<Paint>& outcome, int rows, int columns) {
  DosExpectedScreen screen(rows, columns, 0x03);
  screen.paint(status_frame());
  screen.paint(outcome);
  return screen;
}

// The text's length fixes the cursor the cases expect: code 15 at site 888 makes 24 characters, so
// the cursor stands at column 25.
Paint error_line(int code, int site, int row) {
  return {row, 1, "Error " + std::to_string(code) + " at pgm-ctr: " + std::to_string(site), 7};
}

::testing::AssertionResult cells_match(const DosScreen& actual, const DosExpectedScreen& expected) {
  // Sizes come first because the loops below use the expected size to read both screens.
  if (actual.rows != expected.rows() || actual.columns != expected.columns()) {
    return ::testing::AssertionFailure()
           << "display is " << actual.rows << "x" << actual.columns << ", expected "
           << expected.rows() << "x" << expected.columns();
  }
  constexpr int kShown = 12;
  int mismatches = 0;
  std::ostringstream report;
  for (int row = 1; row <= expected.rows(); ++row) {
    for (int column = 1; column <= expected.columns(); ++column) {
      const std::uint8_t character = actual.character(row, column);
      const std::uint8_t attribute = actual.attribute(row, column);
      if (character == expected.character(row, column) &&
          attribute == expected.attribute(row, column)) {
        continue;
      }
      // The count goes on past the twelve cells listed, so the failure message gives the full
      // total.
      if (mismatches++ < kShown) {
        report << "\n  row " << row << ", column " << column << ": character " << hex(character)
               << " colour " << hex(attribute) << ", expected character "
               << hex(expected.character(row, column)) << " colour "
               << hex(expected.attribute(row, column));
      }
    }
  }
  if (mismatches == 0) return ::testing::AssertionSuccess();
  auto failure = ::testing::AssertionFailure() << mismatches << " cell mismatches:" << report.str();
  if (mismatches > kShown) failure << "\n  ...";
  // Drops blank rows from the bottom but stops at row 1, so even an empty display shows one row.
  int last_written = actual.rows;
  while (last_written > 1 && row_as_text(actual, last_written).empty()) --last_written;
  failure << "\ndisplay rows (the rest blank):";
  for (int row = 1; row <= last_written; ++row) {
    failure << "\n  " << (row < 10 ? " " : "") << row << " |" << row_as_text(actual, row);
  }
  return failure;
}

}  // namespace merivol::testing

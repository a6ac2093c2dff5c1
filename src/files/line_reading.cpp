/*
 * Splits a block's bytes into lines, peeking before consuming so that the 0x1A that ends the data
 * is still there for the next call.
 */
#include "files/line_reading.h"

#include "errors/failure.h"

namespace merivol {
namespace {

constexpr char kCarriageReturn = '\x0D';
constexpr char kLineFeed = '\x0A';
constexpr char kEndOfData = '\x1A';

}  // namespace

bool at_data_end(ReadBlock& block) {
  const std::optional<char> next = block.peek();
  return !next || *next == kEndOfData;
}

ByteString read_next_line(ReadBlock& block) {
  ByteString line;
  for (;;) {
    const std::optional<char> byte = block.peek();
    if (!byte || *byte == kEndOfData) {
      if (line.empty()) raise(ErrorCode::kReadPastEnd);
      return line;
    }
    block.consume();
    if (*byte == kCarriageReturn) {
      // Only peeked at, since after a lone CR this byte belongs to the next line.
      const std::optional<char> after = block.peek();
      if (after && *after == kLineFeed) block.consume();
      return line;
    }
    // A line of exactly 32750 bytes passes, as its CR returns above.
    if (line.size() == kMaxLineLength) raise(ErrorCode::kLineTooLong);
    line.push_back(*byte);
  }
}

}  // namespace merivol

#pragma once

#include <cstddef>

#include "files/byte_string.h"
#include "files/read_block.h"

namespace merivol {

// The longest line read_next_line returns.
inline constexpr std::size_t kMaxLineLength = 32750;

// True when the data has ended or the next byte is 0x1A; consumes nothing.
bool at_data_end(ReadBlock& block);

// The next line. CR ends it (an LF right after it goes with it); 0x1A and the end of the data
// end it without being consumed. Raises "read past end" when no byte is left, "line too long"
// past kMaxLineLength bytes.
ByteString read_next_line(ReadBlock& block);

}  // namespace merivol

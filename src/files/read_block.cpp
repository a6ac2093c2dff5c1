/*
 * Serves single bytes from a block refilled on demand.
 */
#include "files/read_block.h"

namespace merivol {

void ReadBlock::fill() {
  count_ = source_.read(buffer_);
  next_ = 0;
}

std::optional<char> ReadBlock::peek() {
  if (next_ == count_) fill();
  // Both counters are 0 here, so a later peek() reads again.
  if (count_ == 0) return std::nullopt;
  return buffer_[next_];
}

}  // namespace merivol

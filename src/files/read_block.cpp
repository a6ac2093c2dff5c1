#include "files/read_block.h"

#include <errno.h>
#include <unistd.h>

#include "files/errno_mapping.h"
#include "files/system_calls.h"

namespace merivol {

void ReadBlock::fill() {
  const ssize_t got = retry_on_interrupt([&] { return ::read(fd_, buffer_.data(), kSize); });
  if (got < 0) {
    const int error_number = errno;
    raise(code_for_errno(error_number));
  }
  count_ = static_cast<std::size_t>(got);
  next_ = 0;
}

std::optional<char> ReadBlock::peek() {
  if (next_ == count_) fill();
  if (count_ == 0) return std::nullopt;
  return buffer_[next_];
}

}  // namespace merivol

#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include "files/byte_source.h"

namespace merivol {

// The window of up to 128 bytes through which an input file is read. The file is read in
// blocks of that size only, each one from the offset right after the last byte consumed.
class ReadBlock {
 public:
  static constexpr std::size_t kSize = 128;

  // Reads from `source`, which stays owned by the caller. Nothing is read yet.
  explicit ReadBlock(ByteSource& source) : source_(source) {}

  // Reads the next block. A read failure is raised with its code.
  void fill();
  // The next unread byte, reading the next block once this one is used up; nothing when the
  // data has ended.
  std::optional<char> peek();
  // Passes over the byte peek() returned.
  void consume() { ++next_; }

 private:
  ByteSource& source_;
  std::array<char, kSize> buffer_{};
  std::size_t count_ = 0;  // valid bytes in buffer_
  std::size_t next_ = 0;   // index of the next unread byte
};

}  // namespace merivol

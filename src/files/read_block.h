#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include "files/host_files.h"

namespace merivol {

// The window of up to 128 bytes through which an input file is read. The file is read in
// blocks of that size only, each one from the offset right after the last byte consumed.
class ReadBlock {
 public:
  static constexpr std::size_t kSize = 128;

  // Reads from `file`, which stays owned by the caller. Nothing is read yet.
  explicit ReadBlock(HostFile& file) : file_(file) {}

  // Reads the next block. A read failure is raised with its code.
  void fill();
  // The next unread byte, reading the next block once this one is used up; nothing when the
  // data has ended.
  std::optional<char> peek();
  // Passes over the byte peek() returned.
  void consume() { ++next_; }

 private:
  HostFile& file_;
  std::array<char, kSize> buffer_{};
  std::size_t count_ = 0;  // valid bytes in buffer_
  std::size_t next_ = 0;   // index of the next unread byte
};

}  // namespace merivol

#pragma once

#include <cstddef>
#include <string_view>

// A byte string in the segment's heap (dos/segment_heap.h) that grows in place while it is
// the last block there, so that one string can take almost the whole heap: a line of 32,750
// bytes needs as many bytes and a few more, never twice as many. It holds what the program
// keeps of the configuration file: a line as it is read, and the listed names.
namespace merivol::dos {

class HeapString {
 public:
  HeapString() = default;
  HeapString(HeapString&& other) noexcept;
  HeapString& operator=(HeapString&& other) noexcept;
  ~HeapString();

  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }
  const char* data() const { return bytes_; }
  // Raises "out of memory" when the heap has no room for one more byte.
  void push_back(char byte) {
    if (size_ == capacity_) grow();
    bytes_[size_++] = byte;
  }

  operator std::string_view() const { return {bytes_, size_}; }

 private:
  void grow();

  char* bytes_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace merivol::dos

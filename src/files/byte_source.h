#pragma once

#include <cstddef>
#include <span>

namespace merivol {

// What a read block takes its bytes from: an open file of the host, or, for the tests, bytes
// held in memory, so that both are read by the one line reader.
class ByteSource {
 public:
  // Reads up to buffer.size() bytes from the current position; 0 at the end of the data. A
  // failure is raised with its code.
  virtual std::size_t read(std::span<char> buffer) = 0;

 protected:
  ~ByteSource() = default;
};

}  // namespace merivol

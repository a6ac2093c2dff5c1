#pragma once

#include "dos/heap_string.h"

// The DOS build's own files/byte_string.h, found before the one in src/files: in the one
// 64 KiB segment of a .COM, a line of 32,750 bytes has to grow in place in the heap, where
// std::string would double its capacity past the segment.
namespace merivol {

using ByteString = dos::HeapString;

}  // namespace merivol

#include "dos/heap_string.h"

#include <cstring>
#include <utility>

#include "dos/segment_heap.h"
#include "errors/failure.h"

namespace merivol::dos {
namespace {

// What a string grows by at a time: small, since the last block grows in place, and each
// step is one look at the heap.
constexpr std::size_t kGrowth = 64;

}  // namespace

HeapString::HeapString(HeapString&& other) noexcept
    : bytes_(std::exchange(other.bytes_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

HeapString& HeapString::operator=(HeapString&& other) noexcept {
  std::swap(bytes_, other.bytes_);
  std::swap(size_, other.size_);
  std::swap(capacity_, other.capacity_);
  return *this;
}

HeapString::~HeapString() { heap().release(bytes_); }

void HeapString::grow() {
  SegmentHeap& blocks = heap();
  const std::size_t wanted = capacity_ + kGrowth;
  if (bytes_ != nullptr && blocks.resize_in_place(bytes_, wanted)) {
    capacity_ = blocks.size_of(bytes_);
    return;
  }
  // Not the last block, or no room after it: the bytes move to a block of their own.
  auto* moved = static_cast<char*>(blocks.allocate(wanted));
  if (moved == nullptr) raise(ErrorCode::kOutOfMemory);
  if (size_ != 0) std::memcpy(moved, bytes_, size_);
  blocks.release(bytes_);
  bytes_ = moved;
  capacity_ = blocks.size_of(moved);
}

}  // namespace merivol::dos

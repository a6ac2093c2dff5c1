#include "dos/segment_heap.h"

#include <cstdint>

namespace merivol::dos {
namespace {

constexpr std::size_t rounded_up(std::size_t size) {
  return (size + SegmentHeap::kGrain - 1) / SegmentHeap::kGrain * SegmentHeap::kGrain;
}

std::byte* aligned(void* address, bool upward) {
  auto value = reinterpret_cast<std::uintptr_t>(address);
  if (upward) value += SegmentHeap::kGrain - 1;
  return reinterpret_cast<std::byte*>(value / SegmentHeap::kGrain * SegmentHeap::kGrain);
}

}  // namespace

SegmentHeap::SegmentHeap(void* begin, void* end)
    : begin_(aligned(begin, true)), end_(aligned(end, false)), top_(begin_) {
  if (end_ < begin_) end_ = begin_;
}

SegmentHeap::Header* SegmentHeap::header_of(const void* block) {
  return const_cast<Header*>(static_cast<const Header*>(block)) - 1;
}

std::byte* SegmentHeap::after(Header* header) {
  return reinterpret_cast<std::byte*>(header + 1) + size_in(header);
}

void* SegmentHeap::allocate(std::size_t size) {
  const std::size_t wanted = rounded_up(size == 0 ? 1 : size);
  if (wanted < size) return nullptr;
  for (std::byte* at = begin_; at < top_;) {
    auto* header = reinterpret_cast<Header*>(at);
    if (!used(header) && size_in(header) >= wanted) {
      split(header, wanted);
      *header |= kUsed;
      return payload_of(header);
    }
    at = after(header);
  }
  if (room_at_end() < kGrain || room_at_end() - kGrain < wanted) return nullptr;
  auto* header = reinterpret_cast<Header*>(top_);
  *header = wanted | kUsed;
  top_ = after(header);
  return payload_of(header);
}

void SegmentHeap::release(void* block) {
  if (block == nullptr) return;
  *header_of(block) &= ~kUsed;
  gather_free();
}

bool SegmentHeap::resize_in_place(void* block, std::size_t size) {
  Header* header = header_of(block);
  const std::size_t wanted = rounded_up(size == 0 ? 1 : size);
  if (wanted < size) return false;
  if (wanted <= size_in(header)) {
    split(header, wanted);
    gather_free();
    return true;
  }
  std::byte* const next = after(header);
  if (next == top_) {
    const auto room = static_cast<std::size_t>(end_ - reinterpret_cast<std::byte*>(header + 1));
    if (room < wanted) return false;
    *header = wanted | kUsed;
    top_ = after(header);
    return true;
  }
  // Free blocks never lie side by side, nor at the end: one after it is all there is to have.
  auto* following = reinterpret_cast<Header*>(next);
  if (used(following)) return false;
  const std::size_t joined = size_in(header) + kGrain + size_in(following);
  if (joined < wanted) return false;
  *header = joined | kUsed;
  split(header, wanted);
  return true;
}

std::size_t SegmentHeap::size_of(const void* block) const { return size_in(header_of(block)); }

std::size_t SegmentHeap::room_at_end() const { return static_cast<std::size_t>(end_ - top_); }

void SegmentHeap::split(Header* header, std::size_t size) {
  const std::size_t held = size_in(header);
  if (held < size + 2 * kGrain) return;
  const Header state = *header & kUsed;
  *header = size | state;
  auto* rest = reinterpret_cast<Header*>(after(header));
  *rest = held - size - kGrain;
}

void SegmentHeap::gather_free() {
  std::byte* end_of_used = begin_;
  for (std::byte* at = begin_; at < top_;) {
    auto* header = reinterpret_cast<Header*>(at);
    if (used(header)) {
      at = after(header);
      end_of_used = at;
      continue;
    }
    std::byte* next = after(header);
    while (next < top_ && !used(reinterpret_cast<Header*>(next))) {
      *header += kGrain + size_in(reinterpret_cast<Header*>(next));
      next = after(header);
    }
    at = next;
  }
  top_ = end_of_used;
}

}  // namespace merivol::dos

#pragma once

#include <cstddef>

// The heap of a program that has one segment for everything: the memory between the end of
// its data and its stack, handed out in blocks. A block that lies last may grow in place, so
// that one long line can take almost all of it.
namespace merivol::dos {

class SegmentHeap {
 public:
  // The blocks lie between `begin` and `end`; nothing is handed out yet.
  SegmentHeap(void* begin, void* end);
  SegmentHeap(const SegmentHeap&) = delete;
  SegmentHeap& operator=(const SegmentHeap&) = delete;

  // A block of at least `size` bytes: the first free one it fits in, else a new one after the
  // last. Nothing when neither can be had.
  void* allocate(std::size_t size);
  // Gives a block back; a free block next to it, or the end of the blocks, takes it in.
  // Nothing for a null pointer.
  void release(void* block);
  // Makes `block` hold at least `size` bytes where it lies: a smaller size gives the rest
  // back; a larger one is had from the free memory right after it (the rest of the heap when
  // the block lies last). False, the block unchanged, when that memory is not free.
  bool resize_in_place(void* block, std::size_t size);

  // The bytes a block may hold.
  std::size_t size_of(const void* block) const;
  // The bytes after the last block: what a new block there, or the last one growing, can have.
  std::size_t room_at_end() const;

  // Every block is given in multiples of this, aligned to it, behind a header of this size.
  static constexpr std::size_t kGrain = sizeof(std::size_t);

 private:
  using Header = std::size_t;  // the block's size, with bit 0 set while it is handed out
  static constexpr Header kUsed = 1;

  static Header* header_of(const void* block);
  static std::size_t size_in(const Header* header) { return *header & ~kUsed; }
  static bool used(const Header* header) { return (*header & kUsed) != 0; }
  static std::byte* after(Header* header);
  static void* payload_of(Header* header) { return header + 1; }
  // Splits what `header` holds beyond `size` off as a free block, where that is worth a block.
  void split(Header* header, std::size_t size);
  // Joins free blocks that lie side by side, and drops the free blocks at the end.
  void gather_free();

  std::byte* begin_;
  std::byte* end_;
  std::byte* top_;  // the first byte after the last block
};

// The program's heap, in the segment between its data and its stack (dos/run_time.cpp).
SegmentHeap& heap();

}  // namespace merivol::dos

// The heap of the DOS program (src/dos/segment_heap.h) and the byte string that grows in it
// (src/dos/heap_string.h): plain C++, tested here over a heap in an array of the test's own.
// Under DOSBox the same shows as a line of 32,750 bytes read whole and two such lines failing
// with "out of memory" (tests/dos/).
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "dos/heap_string.h"
#include "dos/segment_heap.h"
#include "errors/failure.h"

namespace merivol::dos {
namespace {

// Drives the segment heap and the string built on it, each test on a fresh array. A TestHeap
// publishes its heap through one shared pointer, which heap() at the end of the file hands out, so
// strings and direct calls work on the same blocks. The tests count in grains, one of them a
// block's header, which makes every expected address and remaining room exact. A TestHeap must be
// declared before the strings that use it, so that they are destroyed first and can still give
// their bytes back.
SegmentHeap* heap_in_use = nullptr;

// The array is made of size_t elements, so size() is its length in bytes only while a grain is as
// large as a size_t.
constexpr std::size_t kGrain = SegmentHeap::kGrain;

// A heap of `size` bytes, the one HeapString uses while it exists.
class TestHeap {
 public:
  explicit TestHeap(std::size_t size)
      : memory_(size / kGrain), heap_(memory_.data(), memory_.data() + memory_.size()) {
    // One pointer serves the whole test, so only one TestHeap may exist at a time: a second would
    // take over, and its end would leave null.
    heap_in_use = &heap_;
  }
  ~TestHeap() { heap_in_use = nullptr; }
  SegmentHeap& operator*() { return heap_; }
  SegmentHeap* operator->() { return &heap_; }
  std::size_t size() const { return memory_.size() * kGrain; }

 private:
  std::vector<std::size_t> memory_;  // aligned as the heap's blocks are
  // Must stay declared after memory_: members are built in that order, and the heap takes its
  // bounds from the finished array.
  SegmentHeap heap_;
};

std::byte* address(void* block) { return static_cast<std::byte*>(block); }

TEST(DosHeap, GivesBlocksUntilItIsFullAndTakesOneBackForTheNext) {
  TestHeap heap(32 * kGrain);
  std::vector<void*> blocks;
  while (void* block = heap->allocate(3 * kGrain)) blocks.push_back(block);
  // 3 grains and a header make 4, and 32 / 4 = 8.
  EXPECT_EQ(blocks.size(), 8u) << "each block is its bytes and one header";
  EXPECT_EQ(heap->room_at_end(), 0u);
  heap->release(blocks[3]);
  EXPECT_EQ(heap->allocate(3 * kGrain), blocks[3]);
  EXPECT_EQ(heap->allocate(1), nullptr);
}

TEST(DosHeap, ReleasingTheLastBlocksGivesTheirRoomBackToTheEnd) {
  TestHeap heap(64 * kGrain);
  void* first = heap->allocate(kGrain);
  void* second = heap->allocate(10 * kGrain);
  void* third = heap->allocate(kGrain);
  const std::size_t room = heap->room_at_end();
  heap->release(second);
  EXPECT_EQ(heap->room_at_end(), room) << "a block in the middle leaves the end as it was";
  heap->release(third);
  // The three blocks took 2, 11 and 2 grains. Only the first one's 2 remain, so 62 of 64 are free
  // again.
  EXPECT_EQ(heap->room_at_end(), heap.size() - 2 * kGrain)
      << "the free block before the last one goes with it";
  heap->release(first);
  EXPECT_EQ(heap->room_at_end(), heap.size());
}

TEST(DosHeap, JoinsFreeBlocksSideBySide) {
  TestHeap heap(64 * kGrain);
  void* a = heap->allocate(2 * kGrain);
  void* b = heap->allocate(2 * kGrain);
  heap->allocate(kGrain);  // keeps a and b from the end
  heap->release(a);
  heap->release(b);
  // 2 + 1 + 2 = 5 grains: the request fits at a only if b's header became usable space.
  EXPECT_EQ(heap->allocate(5 * kGrain), a) << "the two and the header between them";
}

TEST(DosHeap, TheLastBlockGrowsInPlaceToTheEndAndNoFurther) {
  TestHeap heap(64 * kGrain);
  heap->allocate(kGrain);
  void* last = heap->allocate(kGrain);
  // The room at the end needs no header of its own when the last block takes it over: 60 free
  // grains and its own 1 make 61.
  const std::size_t whole = heap->room_at_end() + kGrain;
  EXPECT_TRUE(heap->resize_in_place(last, whole));
  EXPECT_EQ(heap->size_of(last), whole);
  EXPECT_EQ(heap->room_at_end(), 0u);
  EXPECT_FALSE(heap->resize_in_place(last, whole + 1));
  EXPECT_EQ(heap->size_of(last), whole);
}

TEST(DosHeap, ABlockGrowsIntoTheFreeBlockAfterItOnly) {
  TestHeap heap(64 * kGrain);
  void* a = heap->allocate(kGrain);
  void* b = heap->allocate(4 * kGrain);
  void* c = heap->allocate(kGrain);
  EXPECT_FALSE(heap->resize_in_place(a, 2 * kGrain)) << "b is in use";
  heap->release(b);
  EXPECT_TRUE(heap->resize_in_place(a, 3 * kGrain));
  // Counted from a, b's bytes ran from grain 2 to 5. With a now 3 grains long, grain 3 is the new
  // header and grain 4 the first free byte.
  EXPECT_EQ(heap->allocate(kGrain), address(a) + 4 * kGrain) << "the rest of b stays free";
  EXPECT_FALSE(heap->resize_in_place(a, 7 * kGrain)) << "c is in use";
  EXPECT_EQ(address(c), address(a) + 7 * kGrain);
}

TEST(DosHeap, ShrinkingGivesTheRestBack) {
  TestHeap heap(64 * kGrain);
  void* a = heap->allocate(20 * kGrain);
  const std::size_t room = heap->room_at_end();
  EXPECT_TRUE(heap->resize_in_place(a, 4 * kGrain));
  EXPECT_EQ(heap->room_at_end(), room + 16 * kGrain);
}

TEST(DosHeap, GivesNothingForMoreThanItHolds) {
  TestHeap heap(64 * kGrain);
  EXPECT_EQ(heap->allocate(64 * kGrain), nullptr) << "the header takes room too";
  // Adding a header to the largest size_t, or rounding it up to a grain, would wrap round to a
  // small number that seems to fit.
  EXPECT_EQ(heap->allocate(std::numeric_limits<std::size_t>::max()), nullptr);
  void* a = heap->allocate(kGrain);
  EXPECT_FALSE(heap->resize_in_place(a, std::numeric_limits<std::size_t>::max()));
}

std::string text_of(const HeapString& string) { return std::string(std::string_view(string)); }

TEST(DosHeapString, TheLongestLineNeedsItsOwnBytesAndLittleMore) {
  // Twice the line would be needed by a string that doubles and copies.
  TestHeap heap(32750 + 128);
  HeapString line;
  for (int i = 0; i < 32750; ++i) line.push_back(static_cast<char>('a' + i % 26));
  ASSERT_EQ(line.size(), 32750u);
  EXPECT_EQ(text_of(line).substr(0, 3), "abc");
  // 32749 % 26 is 15, so the last byte is 'p'.
  EXPECT_EQ(line.data()[32749], static_cast<char>('a' + 32749 % 26));
}

TEST(DosHeapString, RaisesOutOfMemoryWhenTheHeapHasNoRoomLeft) {
  TestHeap heap(1024);
  HeapString line;
  try {
    // The header leaves less than 1,024 bytes for text, so a push must throw before the loop ends.
    for (int i = 0; i < 1024; ++i) line.push_back('x');
    FAIL() << "1,024 bytes and a header do not fit 1,024 bytes";
  } catch (const RunTimeError& failure) {
    EXPECT_EQ(failure.code, ErrorCode::kOutOfMemory);
  }
  EXPECT_EQ(text_of(line), std::string(line.size(), 'x')) << "what was pushed stays";
}

TEST(DosHeapString, MovesWhenABlockLiesAfterIt) {
  TestHeap heap(4096);
  HeapString first;
  for (char c : std::string_view("first")) first.push_back(c);
  // Takes the space behind the string's block, so 500 more characters cannot all be added in place
  // and the text has to be copied elsewhere.
  void* after = heap->allocate(kGrain);
  std::string expected = "first";
  for (int i = 0; i < 500; ++i) {
    first.push_back('+');
    expected += '+';
  }
  EXPECT_EQ(text_of(first), expected);
  heap->release(after);
}

TEST(DosHeapString, GivesItsBytesBackAndMovesOutWhole) {
  TestHeap heap(4096);
  const std::size_t room = heap->room_at_end();
  {
    HeapString name;
    for (char c : std::string_view("A.DAT")) name.push_back(c);
    HeapString taken(std::move(name));
    EXPECT_TRUE(name.empty());
    EXPECT_EQ(text_of(taken), "A.DAT");
    HeapString assigned;
    assigned = std::move(taken);
    EXPECT_EQ(text_of(assigned), "A.DAT");
  }
  // Equal room shows that the block, passed through three strings, was released once the last
  // owner went.
  EXPECT_EQ(heap->room_at_end(), room);
}

}  // namespace

// Outside the unnamed namespace, so that code in other source files can link to it. It may be
// called only while a TestHeap exists, as the pointer is null otherwise.
SegmentHeap& heap() { return *heap_in_use; }

}  // namespace merivol::dos

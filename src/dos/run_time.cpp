// What a C++ program needs at run time that no C++ library gives it on DOS: the heap behind
// new and delete, the few functions of the C++ ABI that its code refers to, the end of the
// process, and what the library's headers call where a hosted library would throw. Each of
// the last raises a failure of the run instead, which goes to the fatal error report. The
// memory functions are in dos/memory_functions.cpp.
#include <cstdlib>
#include <new>
#include <string>

#include "dos/interrupts.h"
#include "dos/segment_heap.h"
#include "errors/failure.h"

// The bounds of the heap, from the linker script (dos/com.ld).
extern "C" std::byte merivol_heap_start[];
extern "C" std::byte merivol_heap_end[];

namespace merivol::dos {

SegmentHeap& heap() {
  static SegmentHeap program_heap(merivol_heap_start, merivol_heap_end);
  return program_heap;
}

}  // namespace merivol::dos

namespace {

// Where the heap has no room, the run ends with "out of memory" at the call site in force.
void* allocated(std::size_t size) {
  if (void* block = merivol::dos::heap().allocate(size)) return block;
  merivol::raise(merivol::ErrorCode::kOutOfMemory);
}

[[noreturn]] void internal_failure() { merivol::raise(merivol::ErrorCode::kInternalFailure); }

}  // namespace

void* operator new(std::size_t size) { return allocated(size); }
void* operator new[](std::size_t size) { return allocated(size); }
void operator delete(void* block) noexcept { merivol::dos::heap().release(block); }
void operator delete[](void* block) noexcept { merivol::dos::heap().release(block); }
void operator delete(void* block, std::size_t) noexcept { merivol::dos::heap().release(block); }
void operator delete[](void* block, std::size_t) noexcept { merivol::dos::heap().release(block); }

// The end of the process (AH=4Ch): DOS closes what is still open and takes the memory back.
extern "C" void exit(int status) noexcept {
  merivol::dos::Registers registers;
  registers.ax = merivol::dos::function(0x4C, static_cast<std::uint8_t>(status));
  merivol::dos::dos_fails(registers);
  __builtin_unreachable();
}

extern "C" void abort() noexcept { internal_failure(); }

// A pure virtual function called through an object under construction: a fault of the program.
extern "C" void __cxa_pure_virtual() { internal_failure(); }

// The objects with static storage are never destroyed: every end of the process leaves by
// exit, after the process end has closed the files and given the console back itself.
extern "C" int __cxa_atexit(void (*)(void*), void*, void*) { return 0; }
extern "C" {
void* __dso_handle = nullptr;
}

namespace std {

void __throw_bad_alloc() { merivol::raise(merivol::ErrorCode::kOutOfMemory); }
void __throw_bad_array_new_length() { merivol::raise(merivol::ErrorCode::kOutOfMemory); }
void __throw_length_error(const char*) { merivol::raise(merivol::ErrorCode::kOutOfMemory); }
void __throw_logic_error(const char*) { internal_failure(); }
void __throw_invalid_argument(const char*) { internal_failure(); }
void __throw_out_of_range(const char*) { internal_failure(); }
void __throw_out_of_range_fmt(const char*, ...) { internal_failure(); }
void __throw_bad_function_call() { internal_failure(); }

}  // namespace std

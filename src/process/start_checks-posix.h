#pragma once

#include <cstddef>

namespace merivol {

// Whether the memory a run needs beyond the program (kRunMemory) can be had now.
bool run_memory_available();

// At the start of a statically linked program, before the C library's own start-up takes heap
// (early_start_check-linux.cpp): when the memory a run needs cannot be had, the start checks
// are made at once, and a refusal is written and ends the process.
void refuse_early_when_memory_is_short();

// What each Unix finds out in its own way (start_checks-linux.cpp on Linux).

// Whether the kernel offers what the program relies on.
bool system_supported();

// Whether the free space at the top of the heap already holds `bytes`, so that they can be
// had without asking the system. False when that cannot be told.
bool heap_top_holds(std::size_t bytes);

}  // namespace merivol

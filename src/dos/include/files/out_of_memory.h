#pragma once

#include <utility>

#include "errors/failure.h"

// The DOS build's own files/out_of_memory.h, found before the one in src/files. A program
// without exceptions cannot catch a failed allocation: the segment's heap raises "out of
// memory" itself where a block cannot be had (operator new, dos/run_time.cpp), at the call
// site in force, so the operation runs as it is.
namespace merivol {

template <typename Operation>
decltype(auto) out_of_memory_as_failure(Operation&& operation) {
  return std::forward<Operation>(operation)();
}

}  // namespace merivol

#pragma once

#include <new>
#include <utility>

#include "errors/failure.h"

namespace merivol {

// Runs an operation and reports running out of memory in it as its failure code. The DOS build,
// which has no exceptions to catch, finds a header of its own by this name first
// (src/dos/include/files/out_of_memory.h).
template <typename Operation>
decltype(auto) out_of_memory_as_failure(Operation&& operation) {
  try {
    return std::forward<Operation>(operation)();
  } catch (const std::bad_alloc&) {
    raise(ErrorCode::kOutOfMemory);
  }
}

}  // namespace merivol

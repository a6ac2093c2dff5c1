#include "process/start_checks-posix.h"

#include <unistd.h>

#include <cstdlib>

#include "process/standard_output.h"
#include "process/start_checks.h"

namespace merivol {
namespace {

bool processor_supported() {
#if defined(__x86_64__)
  return true;  // every x86-64 processor runs the baseline this is compiled for
#elif defined(__i386__)
  __builtin_cpu_init();
  return __builtin_cpu_supports("cmov");
#else
  return true;
#endif
}

}  // namespace

bool run_memory_available() {
  // Free space the heap already holds at its top is there for the run at once, so the test
  // costs no system call when it passes. Asking for it would only make the allocator mark
  // where the block ends, in a page the run never uses.
  if (heap_top_holds(kRunMemory)) return true;
  void* volatile reserve = std::malloc(kRunMemory);  // volatile: the test must really happen
  const bool available = reserve != nullptr;
  std::free(reserve);
  return available;
}

void refuse_early_when_memory_is_short() {
  if (run_memory_available()) return;
  // All three checks, in their order: an old kernel is still told before the memory.
  if (const auto refusal = start_refusal_on_this_host()) {
    write_standard_output(*refusal);
    _exit(0);
  }
}

std::optional<std::string_view> start_refusal_on_this_host() {
  return start_refusal(
      HostFacts{system_supported(), run_memory_available(), processor_supported()});
}

}  // namespace merivol

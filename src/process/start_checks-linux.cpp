#include "process/start_checks-posix.h"

#include <malloc.h>
#include <sys/utsname.h>

#include <charconv>
#include <cstdlib>

#include "process/start_checks.h"

namespace merivol {

bool run_memory_available() {
  // Free space the heap already holds at its top is there for the run at once, so the test
  // costs no system call when it passes. Asking for it would only make the allocator mark
  // where the block ends, in a page the run never uses.
  if (mallinfo2().keepcost >= kRunMemory) return true;
  void* volatile reserve = std::malloc(kRunMemory);  // volatile: the test must really happen
  const bool available = reserve != nullptr;
  std::free(reserve);
  return available;
}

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

bool kernel_release_supported(std::string_view release) {
  int major = 0;
  int minor = 0;
  const char* end = release.data() + release.size();
  auto [after_major, major_error] = std::from_chars(release.data(), end, major);
  if (major_error != std::errc{} || after_major == end || *after_major != '.') return false;
  auto [after_minor, minor_error] = std::from_chars(after_major + 1, end, minor);
  if (minor_error != std::errc{}) return false;
  return major > kMinimumKernelMajor ||
         (major == kMinimumKernelMajor && minor >= kMinimumKernelMinor);
}

std::optional<std::string_view> start_refusal_on_this_host() {
  utsname host{};
  const bool named = uname(&host) == 0;
  return start_refusal(HostFacts{named && kernel_release_supported(host.release),
                                 run_memory_available(), processor_supported()});
}

}  // namespace merivol

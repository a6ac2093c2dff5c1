#include "process/start_checks.h"

#include <malloc.h>
#include <sys/utsname.h>

#include <charconv>
#include <cstdlib>

namespace merivol {
namespace {

bool kernel_is_recent_enough(std::string_view release) {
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

// The longest line of a configuration file and a 25 x 80 screen of character and colour
// bytes. Small enough to come from the heap the C library starts with, so the test costs no
// system call when it passes.
constexpr std::size_t kRunMemory = 32750 + 25 * 80 * 2;

bool run_memory_available() {
  // Free space the heap already holds at its top is there for the run at once. Asking for it
  // would only make the allocator mark where the block ends, in a page the run never uses.
  if (mallinfo2().keepcost >= kRunMemory) return true;
  void* volatile reserve = std::malloc(kRunMemory);  // volatile: the test must really happen
  const bool available = reserve != nullptr;
  std::free(reserve);
  return available;
}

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

std::optional<std::string_view> start_refusal(const HostFacts& facts) {
  if (!kernel_is_recent_enough(facts.kernel_release)) return "No DOS 2.0+";
  if (!facts.memory_reserved) return "Program too big";
  if (!facts.processor_supported) return "No 80386+";
  return std::nullopt;
}

}  // namespace merivol

namespace merivol {

std::optional<std::string_view> start_refusal_on_this_host() {
  utsname host{};
  const bool named = uname(&host) == 0;
  return start_refusal(
      HostFacts{named ? host.release : "", run_memory_available(), processor_supported()});
}

}  // namespace merivol

/*
 * Judges the running kernel's release and the allocator's free space for the start checks.
 */
#include <malloc.h>
#include <sys/utsname.h>

#include <charconv>

#include "process/start_checks-linux.h"
#include "process/start_checks-posix.h"

namespace merivol {

bool kernel_release_supported(std::string_view release) {
  int major = 0;
  int minor = 0;
  const char* end = release.data() + release.size();
  auto [after_major, major_error] = std::from_chars(release.data(), end, major);
  // A bare "6" stops at the end test, before anything past it is read.
  if (major_error != std::errc{} || after_major == end || *after_major != '.') return false;
  auto [after_minor, minor_error] = std::from_chars(after_major + 1, end, minor);
  if (minor_error != std::errc{}) return false;
  // Compared as numbers: 4.2 passes on its major alone, 3.9 fails because 9 is below 15.
  return major > kMinimumKernelMajor ||
         (major == kMinimumKernelMajor && minor >= kMinimumKernelMinor);
}

bool system_supported() {
  utsname host{};
  return uname(&host) == 0 && kernel_release_supported(host.release);
}

// False may only mean that the free space lies lower in the heap.
bool heap_top_holds(std::size_t bytes) { return mallinfo2().keepcost >= bytes; }

}  // namespace merivol

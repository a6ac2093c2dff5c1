#include "process/start_checks.h"

#include <windows.h>
// After windows.h, whose types it uses.
#include <versionhelpers.h>

#include <cstdlib>

namespace merivol {
namespace {

// Windows 7 is the oldest system whose console and file calls the program was tried with.
bool system_supported() { return IsWindows7OrGreater(); }

bool run_memory_available() {
  void* volatile reserve = std::malloc(kRunMemory);  // volatile: the test must really happen
  const bool available = reserve != nullptr;
  std::free(reserve);
  return available;
}

}  // namespace

// Every x86-64 processor runs the baseline this is compiled for.
std::optional<std::string_view> start_refusal_on_this_host() {
  return start_refusal(HostFacts{system_supported(), run_memory_available(),
                                 /*processor_supported=*/true});
}

}  // namespace merivol

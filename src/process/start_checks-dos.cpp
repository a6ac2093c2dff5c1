#include <cstdint>

#include "process/start_checks.h"

// The start checks run in the start-up code (dos/start.S), before any 80386 instruction may:
// DOS's version, the memory of the program's block and the processor. This is the table of
// texts it writes from, one for each check in that order, each the address and the length of
// the text start_refusal gives when that check alone fails.
namespace merivol {

struct StartRefusalText {
  const char* text;
  std::uint32_t length;
};

constexpr StartRefusalText refusal_when(const HostFacts& facts) {
  const std::string_view text = *start_refusal(facts);
  // size_t is 32 bits wide here.
  return {text.data(), text.size()};
}

}  // namespace merivol

extern "C" const merivol::StartRefusalText merivol_start_refusals[3] = {
    merivol::refusal_when(
        {.system_supported = false, .memory_reserved = true, .processor_supported = true}),
    merivol::refusal_when(
        {.system_supported = true, .memory_reserved = false, .processor_supported = true}),
    merivol::refusal_when(
        {.system_supported = true, .memory_reserved = true, .processor_supported = false}),
};

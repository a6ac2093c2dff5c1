/*
 * Turns the host facts into one refusal text; an earlier failure hides a later one.
 */
#include "process/start_checks.h"

namespace merivol {

std::optional<std::string_view> start_refusal(const HostFacts& facts) {
  if (!facts.system_supported) return "No DOS 2.0+";
  if (!facts.memory_reserved) return "Program too big";
  if (!facts.processor_supported) return "No 80386+";
  return std::nullopt;
}

}  // namespace merivol

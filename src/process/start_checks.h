#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "files/line_reading.h"

namespace merivol {

// What the process learns about its host before it takes over the console.
struct HostFacts {
  bool system_supported;     // the system offers what the program relies on
  bool memory_reserved;      // the memory a run needs could be had
  bool processor_supported;  // the processor has what this build was compiled for
};

// The longest line of a configuration file and a 25 x 80 screen of character and colour
// bytes: what a run needs beyond the program itself.
inline constexpr std::size_t kRunMemory = kMaxLineLength + 25 * 80 * 2;

// The refusal text of the first check that fails, in the order system, memory, processor.
// Known while compiling, so that a start-up that must refuse before any C++ code may run (on
// DOS, before it knows the processor) writes the same texts.
constexpr std::optional<std::string_view> start_refusal(const HostFacts& facts) {
  if (!facts.system_supported) return "No DOS 2.0+";
  if (!facts.memory_reserved) return "Program too big";
  if (!facts.processor_supported) return "No 80386+";
  return std::nullopt;
}

// Runs the checks on this host (start_checks-posix.cpp, start_checks-win32.cpp): the text
// to refuse with, or nothing.
std::optional<std::string_view> start_refusal_on_this_host();

}  // namespace merivol

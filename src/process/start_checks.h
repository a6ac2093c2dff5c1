#pragma once

#include <optional>
#include <string_view>

namespace merivol {

// What the process learns about its host before it takes over the console.
struct HostFacts {
  std::string_view kernel_release;  // as uname reports it, "6.1.0-13-amd64"
  bool memory_reserved;             // the memory a run needs could be had
  bool processor_supported;         // the processor has what this build was compiled for
};

// The oldest kernel with the rename that refuses to replace an existing name.
inline constexpr int kMinimumKernelMajor = 3;
inline constexpr int kMinimumKernelMinor = 15;

// The refusal text of the first check that fails, in the order system, memory, processor.
std::optional<std::string_view> start_refusal(const HostFacts& facts);

// Runs the checks on this host: the text to refuse with, or nothing.
std::optional<std::string_view> start_refusal_on_this_host();

}  // namespace merivol

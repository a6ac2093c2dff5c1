#pragma once

#include <string_view>

namespace merivol {

// The oldest kernel with the rename that refuses to replace an existing name.
inline constexpr int kMinimumKernelMajor = 3;
inline constexpr int kMinimumKernelMinor = 15;

// Whether a kernel release as uname reports it ("6.1.0-13-amd64") is that kernel or a later
// one. A release that does not begin with major.minor is not.
bool kernel_release_supported(std::string_view release);

}  // namespace merivol

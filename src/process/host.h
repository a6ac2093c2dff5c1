#pragma once

namespace merivol {

// The kinds of host the program is built for.
enum class Host { kPosix, kWindows };

// The host of this build (host-posix.cpp, host-win32.cpp).
Host this_host();

}  // namespace merivol

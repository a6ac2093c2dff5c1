#pragma once

#include <errno.h>
#include <time.h>

namespace merivol {

// Repeats a call that a signal interrupted. Only for calls that have no effect when they
// fail with EINTR (reads, lookups, opens without O_CREAT); never for close.
template <typename Call>
auto retry_on_interrupt(Call call) {
  for (;;) {
    auto result = call();
    if (result != -1 || errno != EINTR) return result;
  }
}

// Repeats, for up to about a second, a removal or a rename that a network file system refuses
// as busy: an SMB server keeps a file open for a moment after its last user closed it (or was
// killed), and refuses to remove or replace it meanwhile. Only for calls that change nothing
// when they fail.
template <typename Call>
auto retry_while_busy(Call call) {
  constexpr timespec kPause{0, 10'000'000};  // 10 ms
  for (int tries = 1;; ++tries) {
    auto result = call();
    if (result != -1 || errno != EBUSY || tries == 100) return result;
    ::nanosleep(&kPause, nullptr);
  }
}

}  // namespace merivol

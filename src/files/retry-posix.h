#pragma once

#include <errno.h>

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

}  // namespace merivol

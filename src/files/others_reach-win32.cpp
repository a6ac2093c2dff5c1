#include "files/others_reach.h"

namespace merivol {

// The refusal is root's, on Linux, whose power passes every permission. A Windows program,
// also an administrator's, works within each file's access list, and nothing is checked on
// its behalf.
bool runs_as_root() { return false; }

void refuse_entries_others_could_change(std::span<const std::string_view>) {}

void forget_checked_directories() noexcept {}

}  // namespace merivol

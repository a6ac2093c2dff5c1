#include "files/others_reach.h"

// DOS has no users: whoever runs the program may change every file, and nobody else can.
namespace merivol {

bool runs_as_root() { return false; }

void refuse_entries_others_could_change(std::span<const std::string_view>) {}

void forget_checked_directories() noexcept {}

}  // namespace merivol

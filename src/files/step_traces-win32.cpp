#include "files/step_traces.h"

// Every rename is one MoveFileExW that never replaces a file (renaming-win32.cpp): no step
// leaves a claim or a link behind.
namespace merivol {

StepTraces step_traces_in_directory_of(std::string_view) { return {}; }

bool may_be_a_claim(std::string_view) { return false; }

bool may_be_a_link_shown_as_a_copy(std::string_view, std::string_view) { return false; }

}  // namespace merivol

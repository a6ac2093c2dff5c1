#pragma once

#include <string_view>

namespace merivol {

// What `merivol --help` and `merivol --version` print.
std::string_view usage_text();
std::string_view version_text();

// When the only argument is exactly "--help" or "--version", writes that text to standard
// output and returns true: the caller then ends at once, having touched no file and drawn
// nothing. Any other argument list is a command tail and gives false.
bool answer_help_or_version(int argc, const char* const* argv);

}  // namespace merivol

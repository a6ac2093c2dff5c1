#pragma once

#include <optional>
#include <string_view>

#include "process/host.h"

namespace merivol {

// What `merivol --help` and `merivol --version` print; the help text says how the program
// is used on `host`.
std::string_view usage_text(Host host = this_host());
std::string_view version_text();

// When `option` (what host_option_word gives) is exactly "--help" or "--version", or on
// Windows "/?", writes that text to standard output and returns true: the caller then ends
// at once, having touched no file and drawn nothing. Anything else is a command tail and
// gives false.
bool answer_help_or_version(std::optional<std::string_view> option, Host host = this_host());

}  // namespace merivol

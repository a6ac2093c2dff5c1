#pragma once

#include <string>
#include <string_view>

// How POSIX paths stand in for what DOS names carried: a hidden file is one whose last path
// component begins with a dot.
namespace merivol {

bool is_hidden_name(std::string_view name);

// The directory that holds `name`: "." for a bare name, "/" for a name at the root.
std::string parent_directory(std::string_view name);

}  // namespace merivol

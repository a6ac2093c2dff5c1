#pragma once

#include <cstddef>
#include <string_view>

namespace merivol {

// The longest name the open operations and rename_file accept.
inline constexpr std::size_t kMaxNameLength = 127;

// A NUL byte would cut the name short in every system call and could name another file.
bool holds_nul(std::string_view name);

// The names the open operations refuse: empty, a wildcard, a NUL byte or too long.
bool is_bad_open_name(std::string_view name);

// The names rename_file refuses: too long, a wildcard or a NUL byte.
bool is_bad_rename_name(std::string_view name);

}  // namespace merivol

#pragma once

#include <string>

namespace merivol {

// The whole path of the directory entry `name` stands for, in capitals: names are matched
// without regard to case, so "a", ".\a" and "A" in one directory are one entry. Only
// compared, never shown.
std::wstring entry_name(const std::wstring& name);

}  // namespace merivol

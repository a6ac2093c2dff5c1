#include "files/file_names.h"

namespace merivol {
namespace {

// A wildcard or a NUL byte, found in one pass over the name.
bool holds_wildcard_or_nul(std::string_view name) {
  for (const char c : name) {
    if (c == '*' || c == '?' || c == '\0') return true;
  }
  return false;
}

}  // namespace

bool holds_nul(std::string_view name) { return name.find('\0') != std::string_view::npos; }

bool is_bad_open_name(std::string_view name) { return name.empty() || is_bad_rename_name(name); }

bool is_bad_rename_name(std::string_view name) {
  return name.size() > kMaxNameLength || holds_wildcard_or_nul(name);
}

}  // namespace merivol

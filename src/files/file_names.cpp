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

std::string_view without_trailing_slashes(std::string_view name) {
  while (name.size() > 1 && name.back() == '/') name.remove_suffix(1);
  return name;
}

}  // namespace

bool holds_nul(std::string_view name) { return name.find('\0') != std::string_view::npos; }

bool is_bad_open_name(std::string_view name) { return name.empty() || is_bad_rename_name(name); }

bool is_bad_rename_name(std::string_view name) {
  return name.size() > kMaxNameLength || holds_wildcard_or_nul(name);
}

bool is_hidden_name(std::string_view name) {
  const std::size_t slash = name.rfind('/');
  const std::string_view last = slash == std::string_view::npos ? name : name.substr(slash + 1);
  return !last.empty() && last.front() == '.';
}

std::string parent_directory(std::string_view name) {
  name = without_trailing_slashes(name);
  const std::size_t slash = name.rfind('/');
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  return std::string(name.substr(0, slash));
}

}  // namespace merivol

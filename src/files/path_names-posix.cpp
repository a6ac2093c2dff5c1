/*
 * Splits POSIX paths at their last slash by text alone, without asking the file system.
 */
#include "files/path_names-posix.h"

namespace merivol {
namespace {

// One slash is kept, so "//" becomes "/" and not an empty name.
std::string_view without_trailing_slashes(std::string_view name) {
  while (name.size() > 1 && name.back() == '/') name.remove_suffix(1);
  return name;
}

}  // namespace

bool is_hidden_name(std::string_view name) {
  const std::size_t slash = name.rfind('/');
  const std::string_view last = slash == std::string_view::npos ? name : name.substr(slash + 1);
  // A name that ends in a slash, such as ".a/", has an empty last part and is not hidden.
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

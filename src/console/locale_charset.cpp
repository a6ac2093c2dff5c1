#include "console/locale_charset.h"

#include <algorithm>
#include <array>

namespace merivol {
namespace {

// The spellings of UTF-8 in locale names and character set names.
constexpr std::array<std::string_view, 2> kUtf8Names{"utf-8", "utf8"};

char lower_case(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool names_utf8(std::string_view codeset) {
  return std::any_of(kUtf8Names.begin(), kUtf8Names.end(), [&](std::string_view utf8) {
    return std::equal(codeset.begin(), codeset.end(), utf8.begin(), utf8.end(),
                      [](char a, char b) { return lower_case(a) == b; });
  });
}

// The locale name setlocale(LC_CTYPE, "") would look up: unset and empty variables are
// passed over.
std::string_view name_in_force(const LocaleVariables& variables) {
  for (const std::optional<std::string_view>& value :
       {variables.lc_all, variables.lc_ctype, variables.lang}) {
    if (value && !value->empty()) return *value;
  }
  return {};
}

}  // namespace

bool locale_is_utf8(const LocaleVariables& variables,
                    const std::function<std::string()>& system_codeset) {
  const std::string_view name = name_in_force(variables);
  if (name.empty() || name == "C" || name == "POSIX") return false;
  // language[_territory][.codeset][@modifier]: a dot inside the modifier names no codeset.
  const std::string_view before_modifier = name.substr(0, name.find('@'));
  const std::size_t dot = before_modifier.find('.');
  if (dot != std::string_view::npos) return names_utf8(before_modifier.substr(dot + 1));
  return names_utf8(system_codeset());
}

}  // namespace merivol

#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace merivol {

// The environment variables that name the locale of character types, nullopt when unset.
struct LocaleVariables {
  std::optional<std::string_view> lc_all;
  std::optional<std::string_view> lc_ctype;
  std::optional<std::string_view> lang;
};

// Whether the user's terminal takes UTF-8, read from the locale name in force: the first of
// LC_ALL, LC_CTYPE and LANG that is not empty. No name, "C" and "POSIX" are ASCII; a name
// with a character set (language_territory.codeset@modifier) is UTF-8 exactly when that
// set is spelled "UTF-8" or "utf8", in any case, whether the locale is installed or not.
// Only a name without one ("en_US", "de_DE@euro") needs the system, which then answers the
// character set of the locale the environment names (see locale_codeset-posix.h).
bool locale_is_utf8(const LocaleVariables& variables,
                    const std::function<std::string()>& system_codeset);

}  // namespace merivol

#pragma once

#include <string>

namespace merivol {

// The character set of the locale the environment names (LC_ALL, LC_CTYPE, LANG), that of
// the "C" locale ("ANSI_X3.4-1968") when it names none or one that is not installed. Loads
// the locale's data; the process's locale is the same afterwards. Run as root, only the
// system's own locales are looked at: LOCPATH is dropped from the environment first.
std::string environment_codeset();

}  // namespace merivol

#include "console/locale_codeset-posix.h"

#include <langinfo.h>
#include <stdlib.h>
#include <unistd.h>

#include <clocale>

namespace merivol {

std::string environment_codeset() {
  // Only the character-type category is taken from the environment, and only for as long
  // as it takes to read its character set: the rest of the program keeps the byte rules
  // it had. (A statically linked C library answers nl_langinfo_l on a newlocale() object
  // with the "C" character set, so the process locale is what has to be asked.)
  // Run as root, the locale comes from the system alone: LOCPATH would have root parse
  // locale files from wherever whoever set it chose (su without -, sudo -E).
  if (::geteuid() == 0) ::unsetenv("LOCPATH");
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  const std::string previous = current != nullptr ? current : "C";
  if (std::setlocale(LC_CTYPE, "") == nullptr) return ::nl_langinfo(CODESET);
  std::string codeset = ::nl_langinfo(CODESET);
  std::setlocale(LC_CTYPE, previous.c_str());
  return codeset;
}

}  // namespace merivol

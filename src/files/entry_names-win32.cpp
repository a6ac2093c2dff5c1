#include "files/entry_names-win32.h"

#include <windows.h>

namespace merivol {

std::wstring entry_name(const std::wstring& name) {
  std::wstring full = name;
  const DWORD needed = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
  if (needed > 0) {
    std::wstring buffer(needed, L'\0');
    const DWORD length = GetFullPathNameW(name.c_str(), needed, buffer.data(), nullptr);
    if (length > 0 && length < needed) full.assign(buffer.data(), length);
  }
  // In place, by the invariant locale's capitals (KERNEL32: the program loads no USER32).
  LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, full.data(), static_cast<int>(full.size()),
                full.data(), static_cast<int>(full.size()), nullptr, nullptr, 0);
  return full;
}

}  // namespace merivol

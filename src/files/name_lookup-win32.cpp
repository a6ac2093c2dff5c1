#include "files/name_lookup.h"

#include <windows.h>

#include <optional>

#include "errors/error_code.h"
#include "files/last_error_codes-win32.h"
#include "files/oem_names-win32.h"

namespace merivol {
namespace {

// The whole path, in capitals: names are matched without regard to case, so "a", ".\a" and
// "A" in one directory are one entry. Only compared, never shown.
std::string entry_of(const std::wstring& name) {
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
  return std::string(reinterpret_cast<const char*>(full.data()), full.size() * sizeof(wchar_t));
}

// The file under the name itself: a symbolic link is not followed, as a rename moves the link,
// and a directory is opened too. Nothing when no entry has the name.
std::optional<BY_HANDLE_FILE_INFORMATION> look_at(const std::wstring& name) {
  const HANDLE handle = CreateFileW(
      name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
        error == ERROR_INVALID_NAME) {
      return std::nullopt;
    }
    raise(code_for_last_error(error));
  }
  BY_HANDLE_FILE_INFORMATION information{};
  const bool known = GetFileInformationByHandle(handle, &information) != 0;
  const DWORD error = GetLastError();
  CloseHandle(handle);
  if (!known) raise(code_for_last_error(error));
  return information;
}

FileIdentity identity_of(const BY_HANDLE_FILE_INFORMATION& information) {
  return {
      information.dwVolumeSerialNumber,
      (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow};
}

}  // namespace

NameLookup look_up_name(std::string_view name) {
  const std::wstring wide = wide_name(name);
  NameLookup found;
  found.entry = entry_of(wide);
  if (const auto information = look_at(wide)) {
    found.file = identity_of(*information);
    found.links = information->nNumberOfLinks;
  }
  return found;
}

bool remove_second_name(std::string_view extra_name, std::string_view kept_name) {
  const std::wstring extra = wide_name(extra_name);
  const std::wstring kept = wide_name(kept_name);
  const auto extra_file = look_at(extra);
  const auto kept_file = look_at(kept);
  if (!extra_file || !kept_file) return false;
  // Checked just before the removal: one file, two entries, so the file keeps `kept`.
  if (!(identity_of(*extra_file) == identity_of(*kept_file)) ||
      (extra_file->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
      extra_file->nNumberOfLinks < 2 || entry_of(extra) == entry_of(kept)) {
    return false;
  }
  if (!DeleteFileW(extra.c_str())) raise_last_error();
  return true;
}

}  // namespace merivol

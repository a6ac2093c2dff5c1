/*
 * Answers what a name stands for on Windows and deletes names whose checks pass. Byte names first
 * go through wide_name. From the wide form, entry_of makes the value that tells entries apart, and
 * look_at fetches the attributes, size and identity of the file there. Each removal finishes its
 * checks before it calls remove_name, so a false result means nothing was deleted, while a failed
 * deletion is raised.
 */
#include "files/name_lookup.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "errors/failure.h"
#include "files/entry_names-win32.h"
#include "files/last_error_codes-win32.h"
#include "files/oem_names-win32.h"

namespace merivol {
namespace {

// The entry as bytes, for NameLookup::entry.
std::string entry_of(const std::wstring& name) {
  // Each UTF-16 unit is copied as its two raw bytes, so a 10-unit path gives 20 bytes: a value to
  // compare, not text to print.
  const std::wstring full = entry_name(name);
  return std::string(reinterpret_cast<const char*>(full.data()), full.size() * sizeof(wchar_t));
}

// The file under the name itself: a symbolic link is not followed, as a rename moves the link,
// and a directory is opened too. Nothing when no entry has the name.
std::optional<BY_HANDLE_FILE_INFORMATION> look_at(const std::wstring& name) {
  // Access 0 asks only for the file's attributes, neither reading nor writing. Without
  // FILE_FLAG_BACKUP_SEMANTICS a directory could not be opened.
  const HANDLE handle = CreateFileW(
      name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // Only these errors mean the name is free. Others, such as a denied access, are raised, so
    // that an existing file is not taken for a free name.
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
        error == ERROR_INVALID_NAME) {
      return std::nullopt;
    }
    raise_last_error(error);
  }
  BY_HANDLE_FILE_INFORMATION information{};
  const bool known = GetFileInformationByHandle(handle, &information) != 0;
  // Read before CloseHandle, which may overwrite the last error.
  const DWORD error = GetLastError();
  CloseHandle(handle);
  if (!known) raise_last_error(error);
  return information;
}

// The cast comes before the shift because shifting a 32-bit value by 32 is undefined. High 1 and
// low 2 give 4294967298.
FileIdentity identity_of(const BY_HANDLE_FILE_INFORMATION& information) {
  return {
      information.dwVolumeSerialNumber,
      (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow};
}

// Size alone would not do: a directory or a link can report zero bytes too.
bool is_empty_file(const BY_HANDLE_FILE_INFORMATION& information) {
  return (information.dwFileAttributes &
          (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
         information.nFileSizeHigh == 0 && information.nFileSizeLow == 0;
}

// A disk file opened for reading, never a device or a pipe.
HANDLE open_disk_file(const std::wstring& name) {
  // A failure comes back as INVALID_HANDLE_VALUE instead of being raised; otherwise the caller
  // must close the handle. A directory fails to open here, as the backup flag is not given.
  const HANDLE handle = CreateFileW(name.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_DISK) {
    CloseHandle(handle);
    return INVALID_HANDLE_VALUE;
  }
  return handle;
}

// Reads up to `size` bytes, fewer only at the end of the data or on a failure.
DWORD read_fully(HANDLE file, char* buffer, DWORD size) {
  // One ReadFile may deliver less than asked, so the loop goes on from `got`. The caller notices a
  // failure or an early end by a result below `size`.
  DWORD got = 0;
  while (got < size) {
    DWORD part = 0;
    if (!ReadFile(file, buffer + got, size - got, &part, nullptr) || part == 0) break;
    got += part;
  }
  return got;
}

bool same_bytes(HANDLE a, HANDLE b) {
  LARGE_INTEGER size_a{};
  LARGE_INTEGER size_b{};
  // Different sizes settle the answer without reading. Two empty files skip the loop below and are
  // the same.
  if (!GetFileSizeEx(a, &size_a) || !GetFileSizeEx(b, &size_b) ||
      size_a.QuadPart != size_b.QuadPart) {
    return false;
  }
  // Static, so 128 KiB stay off the stack; all calls share these buffers, so two threads must not
  // be in here at once.
  static std::array<char, 65536> from_a;
  static std::array<char, 65536> from_b;
  for (LONGLONG left = size_a.QuadPart; left > 0;) {
    // 100000 bytes are compared as 65536 and then 34464.
    const DWORD part = static_cast<DWORD>(std::min<LONGLONG>(left, from_a.size()));
    if (read_fully(a, from_a.data(), part) != part || read_fully(b, from_b.data(), part) != part ||
        std::memcmp(from_a.data(), from_b.data(), part) != 0) {
      return false;
    }
    left -= part;
  }
  return true;
}

// The bytes are compared only when both files opened, and each handle that opened is closed
// whatever the result.
bool same_contents_of(const std::wstring& a, const std::wstring& b) {
  const HANDLE file_a = open_disk_file(a);
  const HANDLE file_b = open_disk_file(b);
  const bool same = file_a != INVALID_HANDLE_VALUE && file_b != INVALID_HANDLE_VALUE &&
                    same_bytes(file_a, file_b);
  if (file_a != INVALID_HANDLE_VALUE) CloseHandle(file_a);
  if (file_b != INVALID_HANDLE_VALUE) CloseHandle(file_b);
  return same;
}

void remove_name(const std::wstring& name) {
  if (!DeleteFileW(name.c_str())) raise_last_error();
}

}  // namespace

std::string current_directory_name() {
  // With no buffer the call returns the length including the final null, and the second call the
  // length without it: for C:\WORK, 8 and then 7. A second result of 8 or more means the directory
  // changed to a longer one in between.
  const DWORD needed = GetCurrentDirectoryW(0, nullptr);
  if (needed == 0) return "?";
  std::wstring path(needed, L'\0');
  const DWORD length = GetCurrentDirectoryW(needed, path.data());
  if (length == 0 || length >= needed) return "?";
  path.resize(length);
  return oem_text(path);
}

NameLookup look_up_name(std::string_view name) {
  const std::wstring wide = wide_name(name);
  NameLookup found;
  // Filled for a free name too; `file` then stays empty and `empty_file` false.
  found.entry = entry_of(wide);
  if (const auto information = look_at(wide)) {
    found.file = identity_of(*information);
    found.empty_file = is_empty_file(*information);
  }
  return found;
}

bool remove_second_name(std::string_view extra_name, std::string_view kept_name) {
  const std::wstring extra = wide_name(extra_name);
  const std::wstring kept = wide_name(kept_name);
  const auto extra_file = look_at(extra);
  const auto kept_file = look_at(kept);
  // A free name on either side ends it: there is no second name to remove.
  if (!extra_file || !kept_file) return false;
  // Checked just before the removal: one file, two entries, so the file keeps `kept`.
  if (!(identity_of(*extra_file) == identity_of(*kept_file)) ||
      (extra_file->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
      entry_of(extra) == entry_of(kept)) {
    // Equal identities are not enough: two spellings of one entry have them too, and deleting one
    // would take away the very name to be kept.
    return false;
  }
  remove_name(extra);
  return true;
}

// A RunTimeError, such as one from converting a name, counts as "not the same" here;
// remove_identical_copy lets it through to its caller.
bool same_contents(std::string_view a, std::string_view b) {
  try {
    return same_contents_of(wide_name(a), wide_name(b));
  } catch (const RunTimeError&) {
    return false;
  }
}

bool remove_identical_copy(std::string_view extra_name, std::string_view kept_name) {
  const std::wstring extra = wide_name(extra_name);
  const std::wstring kept = wide_name(kept_name);
  // The entries are compared first, since a file always matches itself and its only copy would be
  // deleted.
  if (entry_of(extra) == entry_of(kept) || !same_contents_of(extra, kept)) return false;
  remove_name(extra);
  return true;
}

bool remove_claim(std::string_view name) {
  const std::wstring wide = wide_name(name);
  const auto information = look_at(wide);
  // Both a free name and a file with data in it give false, so data found here is never deleted.
  if (!information || !is_empty_file(*information)) return false;
  remove_name(wide);
  return true;
}

// Windows matches names without regard to case on every file system it has: entry_name gives
// the entry's whole path in capitals.
std::string entry_identity(std::string_view name) { return entry_of(wide_name(name)); }

bool one_entry(std::string_view a, std::string_view b) {
  return entry_identity(a) == entry_identity(b);
}

}  // namespace merivol

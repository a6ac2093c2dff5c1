#include "files/set_directories.h"

#include <windows.h>

#include <cwchar>

#include "errors/failure.h"
#include "files/oem_names-win32.h"

namespace merivol {
namespace {

// The whole path of the directory that holds `name`: "C:\data" for "C:\data\a.txt" and for
// "a.txt" in C:\data; empty when the name has none. Only compared, never shown.
std::wstring directory_holding(std::string_view name) {
  std::wstring wide;
  try {
    wide = wide_name(name);
  } catch (const RunTimeError&) {
    return {};  // a rename refuses the name by itself
  }
  const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return {};
  std::wstring full(needed, L'\0');
  const DWORD length = GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) return {};
  full.resize(length);
  const std::size_t separator = full.find_last_of(L"\\/");
  // A root keeps its separator: "C:\".
  if (separator != std::wstring::npos) full.resize(separator == 2 ? 3 : separator);
  return full;
}

std::string spelling_of(const std::wstring& directory) {
  return std::string(reinterpret_cast<const char*>(directory.data()),
                     directory.size() * sizeof(wchar_t));
}

// The system's own name for one directory, the same for every spelling of it and in every
// process of the machine: its volume and its file number.
bool lock_name_of(const std::wstring& directory, std::wstring& lock_name) {
  const HANDLE handle = CreateFileW(directory.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION information{};
  const bool known = GetFileInformationByHandle(handle, &information) != 0;
  CloseHandle(handle);
  if (!known) return false;
  wchar_t name[64];
  std::swprintf(name, 64, L"Global\\merivol-set-%08lx-%08lx%08lx", information.dwVolumeSerialNumber,
                information.nFileIndexHigh, information.nFileIndexLow);
  lock_name = name;
  return true;
}

}  // namespace

SetDirectories::~SetDirectories() { release(); }

// A directory handle cannot be locked, so each directory has a named mutex of the machine
// instead: every merivol and merivol-recover that works on a name in it asks for the same one.
// Every rename here is one call that never replaces a file, so no step claims a name and no
// share lock is made.
void SetDirectories::hold(std::span<const std::string_view> names, LeftShareLocks) {
  share_lock_in_the_way_.clear();
  share_locks_cleared_.clear();
  for (const std::string_view name : names) {
    const std::wstring directory = directory_holding(name);
    const std::string spelling = spelling_of(directory);
    if (directory.empty() || held(spelling) != nullptr) continue;
    Held& entry = held_.emplace_back();
    entry.spelling = spelling;
    std::wstring lock_name;
    // A directory that is not there: the rename of a name in it fails by itself.
    if (!lock_name_of(directory, lock_name)) continue;
    const HANDLE mutex = CreateMutexW(nullptr, FALSE, lock_name.c_str());
    // Another user's process holds it and keeps the mutex from us, or it is ours to take.
    const bool taken = mutex != nullptr && WaitForSingleObject(mutex, 0) != WAIT_TIMEOUT;
    if (mutex != nullptr) entry.lock = HostFile(reinterpret_cast<HostFile::Handle>(mutex));
    if (!taken) {
      release();
      raise(ErrorCode::kWriteProtected);
    }
    entry.locked = true;
  }
}

const SetDirectories::Held* SetDirectories::held(std::string_view spelling) const {
  for (const Held& entry : held_) {
    if (entry.spelling == spelling) return &entry;
  }
  return nullptr;
}

bool SetDirectories::holds_directory_of(std::string_view name) const {
  const std::wstring directory = directory_holding(name);
  const Held* entry = directory.empty() ? nullptr : held(spelling_of(directory));
  return entry != nullptr && entry->locked;
}

// Every rename is written through to the disk before MoveFileExW returns
// (MOVEFILE_WRITE_THROUGH, files/renaming-win32.cpp): there is nothing left to flush.
void SetDirectories::flush(std::span<const std::string_view>) {}

void SetDirectories::release() noexcept {
  for (Held& entry : held_) {
    if (entry.locked) ReleaseMutex(reinterpret_cast<HANDLE>(entry.lock.handle()));
  }
  held_.clear();
}

}  // namespace merivol

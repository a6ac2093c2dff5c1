#include "files/host_files.h"

#include <windows.h>

#include <algorithm>
#include <limits>
#include <string>

#include "files/last_error_codes-win32.h"
#include "files/oem_names-win32.h"

namespace merivol {
namespace {

// Our own handle never stands in the way of a rename or a delete, by this process or another
// one, as an open file does not on Linux.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The accesses a probe asks for, in order.
constexpr DWORD kProbeAccesses[] = {GENERIC_READ | GENERIC_WRITE, GENERIC_WRITE, GENERIC_READ};

HANDLE system_handle(HostFile::Handle handle) { return reinterpret_cast<HANDLE>(handle); }
HostFile::Handle host_handle(HANDLE handle) { return reinterpret_cast<HostFile::Handle>(handle); }

// Without FILE_FLAG_BACKUP_SEMANTICS a directory never opens: access denied.
HANDLE open_existing(const std::wstring& name, DWORD access) {
  return CreateFileW(name.c_str(), access, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                     nullptr);
}

// Only a file on a disk is used: a device (NUL, CON, a serial port) or a pipe is the wrong use
// of a device. Opening either never waits, and nothing is read from it.
HostFile disk_file_only(HostFile file) {
  SetLastError(NO_ERROR);
  const DWORD type = GetFileType(system_handle(file.handle()));
  if (type == FILE_TYPE_UNKNOWN && GetLastError() != NO_ERROR) raise_last_error();
  if (type != FILE_TYPE_DISK) raise(ErrorCode::kWrongDeviceUse);
  return file;
}

// A new, empty file with no attributes, open for reading and writing.
HostFile create_empty(const std::wstring& name) {
  const HANDLE handle = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) raise_last_error();
  return HostFile(host_handle(handle));
}

}  // namespace

HostFile::~HostFile() {
  if (handle_ != kNoHandle) CloseHandle(system_handle(handle_));
}

std::size_t HostFile::read(std::span<char> buffer) {
  constexpr std::size_t kLargestRead = std::numeric_limits<DWORD>::max();
  DWORD got = 0;
  if (!ReadFile(system_handle(handle_), buffer.data(),
                static_cast<DWORD>(std::min(buffer.size(), kLargestRead)), &got, nullptr)) {
    raise_last_error();
  }
  return got;
}

std::uint64_t HostFile::size() const {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(system_handle(handle_), &size)) raise_last_error();
  return size.QuadPart < 0 ? 0 : static_cast<std::uint64_t>(size.QuadPart);
}

void HostFile::close() {
  const HANDLE handle = system_handle(std::exchange(handle_, kNoHandle));
  if (!CloseHandle(handle)) raise_last_error();
}

HostFile open_for_probe(std::string_view name) {
  const std::wstring wide = wide_name(name);
  DWORD last_error = NO_ERROR;
  for (const DWORD access : kProbeAccesses) {
    const HANDLE handle = open_existing(wide, access);
    if (handle != INVALID_HANDLE_VALUE) return disk_file_only(HostFile(host_handle(handle)));
    last_error = GetLastError();
    if (last_error == ERROR_FILE_NOT_FOUND) return create_empty(wide);
  }
  raise_last_error(last_error);
}

HostFile open_for_input(std::string_view name) {
  const HANDLE handle = open_existing(wide_name(name), GENERIC_READ);
  if (handle == INVALID_HANDLE_VALUE) raise_last_error();
  return disk_file_only(HostFile(host_handle(handle)));
}

void delete_host_file(std::string_view name) {
  const std::wstring wide = wide_name(name);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) raise_last_error();
  // Hidden and system files and directories are not among the entries a delete looks at.
  constexpr DWORD kNotLookedAt =
      FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY;
  if ((attributes & kNotLookedAt) != 0) raise(ErrorCode::kFileNotFound);
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) raise(ErrorCode::kAccessDenied);
  if (!DeleteFileW(wide.c_str())) raise_last_error();
}

}  // namespace merivol

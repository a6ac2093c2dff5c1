#include "files/renaming.h"

#include <windows.h>

#include <string>

#include "files/entry_names-win32.h"
#include "files/last_error_codes-win32.h"
#include "files/oem_names-win32.h"
#include "files/rename_failure.h"

namespace merivol {

// Without MOVEFILE_REPLACE_EXISTING the system refuses a new name that is in use, and
// without MOVEFILE_COPY_ALLOWED it never copies a file to another drive: that is "not the
// same device". MOVEFILE_WRITE_THROUGH returns only once the rename is on the disk. One call
// on every file system, so no way of more calls is ever needed, nor the set's lock for one.
void rename_without_replacing(std::string_view existing_name, std::string_view new_name,
                              SetDirectories&) {
  const std::wstring existing = wide_name(existing_name);
  const std::wstring wide_new_name = wide_name(new_name);
  // Onto its own entry (the same name, or spelt in other case) the system renames in place and
  // reports success; but the new name is in use, by the file itself, and a rename never takes
  // a name in use.
  const bool same_entry = entry_name(existing) == entry_name(wide_new_name);
  if (!same_entry && MoveFileExW(existing.c_str(), wide_new_name.c_str(), MOVEFILE_WRITE_THROUGH)) {
    return;
  }
  const DWORD error = same_entry ? ERROR_ALREADY_EXISTS : GetLastError();
  // The existing name is looked up only after a failure: a rename that works needs one call.
  // Hidden and system files and directories are found too.
  if (GetFileAttributesW(existing.c_str()) == INVALID_FILE_ATTRIBUTES) {
    raise(ErrorCode::kFileNotFound, static_cast<HostError>(GetLastError()));
  }
  raise(as_rename_failure(code_for_last_error(error)), static_cast<HostError>(error));
}

}  // namespace merivol

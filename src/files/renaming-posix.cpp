#include "files/host_file_system.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "files/errno_codes-posix.h"
#include "files/rename_failure.h"
#include "files/retry-posix.h"

namespace merivol {
namespace {

// ENOENT does not say which name is missing. The existing name was found just after the
// rename failed, so it is a missing directory of the new name, or else another process
// moved the existing name meanwhile: "path not found" only when that directory is missing.
ErrorCode rename_failure_code(int error_number, const std::string& new_name) {
  if (error_number == ENOENT) return code_for_name_failure(error_number, new_name);
  return as_rename_failure(code_for_errno(error_number));
}

[[noreturn]] void raise_rename_failure(int error_number, const std::string& new_name) {
  raise(rename_failure_code(error_number, new_name));
}

// How a file system says that it cannot rename without replacing.
bool refuses_no_replace(int error_number) {
  return error_number == EINVAL || error_number == ENOSYS || error_number == EOPNOTSUPP;
}

// A second link cannot take a name that is in use, so link then unlink moves a file without
// ever replacing one. When the old name cannot be removed the new one is taken back.
void move_by_link(const std::string& existing, const std::string& new_name) {
  if (::link(existing.c_str(), new_name.c_str()) != 0) {
    const int error_number = errno;
    raise_rename_failure(error_number, new_name);
  }
  if (::unlink(existing.c_str()) != 0) {
    const int error_number = errno;
    ::unlink(new_name.c_str());
    raise_rename_failure(error_number, new_name);
  }
}

}  // namespace

void rename_without_replacing(std::string_view existing_name, std::string_view new_name_view) {
  const std::string existing(existing_name);
  const std::string new_name(new_name_view);
  if (::renameat2(AT_FDCWD, existing.c_str(), AT_FDCWD, new_name.c_str(), RENAME_NOREPLACE) == 0) {
    return;
  }
  const int error_number = errno;
  // The existing name is looked up only after a failure: a rename that works needs one call.
  struct stat status {};
  if (retry_on_interrupt([&] { return ::lstat(existing.c_str(), &status); }) != 0) {
    raise(ErrorCode::kFileNotFound);
  }
  if (!refuses_no_replace(error_number)) raise_rename_failure(error_number, new_name);
  // A directory cannot be linked, and a plain rename could replace an empty directory.
  if (S_ISDIR(status.st_mode)) raise(ErrorCode::kNewNameInUse);
  move_by_link(existing, new_name);
}

}  // namespace merivol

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

int look_up(const std::string& name, struct stat& status) {
  return retry_on_interrupt([&] { return ::lstat(name.c_str(), &status); });
}

// Whether `name` names the file `file` was taken from: the same device and inode.
bool names_file(const std::string& name, const struct stat& file) {
  struct stat status {};
  return look_up(name, status) == 0 && status.st_dev == file.st_dev && status.st_ino == file.st_ino;
}

// A second link cannot take a name that is in use, so link then unlink moves a file without
// ever replacing one. But link() finds the file of the existing name before it claims the new
// name, and when another process moves that file on in between, the new name is given to the
// file that has moved on, while the existing name by then holds another file or none:
// removing it would lose that file. So the existing name goes only once both names are seen
// to hold one file; otherwise, and when it cannot be removed, the new link is taken back,
// but only while the file it holds has another name to keep it.
void move_by_link(const std::string& existing, const std::string& new_name) {
  if (::link(existing.c_str(), new_name.c_str()) != 0) {
    const int error_number = errno;
    raise_rename_failure(error_number, new_name);
  }
  struct stat linked {};
  const bool new_name_holds_a_file = look_up(new_name, linked) == 0;
  if (!new_name_holds_a_file || !names_file(existing, linked)) {
    if (new_name_holds_a_file && linked.st_nlink > 1) ::unlink(new_name.c_str());
    struct stat status {};
    raise(look_up(existing, status) == 0 ? ErrorCode::kNewNameInUse : ErrorCode::kFileNotFound);
  }
  if (::unlink(existing.c_str()) != 0) {
    const int error_number = errno;
    if (names_file(existing, linked)) ::unlink(new_name.c_str());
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
  if (look_up(existing, status) != 0) raise(ErrorCode::kFileNotFound);
  if (!refuses_no_replace(error_number)) raise_rename_failure(error_number, new_name);
  // A directory cannot be linked, and a plain rename could replace an empty directory.
  if (S_ISDIR(status.st_mode)) raise(ErrorCode::kNewNameInUse);
  move_by_link(existing, new_name);
}

}  // namespace merivol

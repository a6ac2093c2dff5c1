/*
 * Carries out file requests on a POSIX host. A successful open puts an OpenFile into open_files_
 * under its number; reading, length and end tests look it up there, and closing takes it out.
 * Deleting and renaming work on names alone and do not consult that table. Failures are raised as
 * error codes.
 */
#include "files/posix_file_services.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "files/device_names.h"
#include "files/errno_mapping.h"
#include "files/file_names.h"
#include "files/file_opening.h"
#include "files/open_file.h"
#include "files/out_of_memory.h"
#include "files/renaming.h"
#include "files/system_calls.h"

namespace merivol {
namespace {

// lstat: hidden files, directories and symbolic links are found as themselves.
int look_up(const std::string& path, struct stat& status) {
  return retry_on_interrupt([&] { return ::lstat(path.c_str(), &status); });
}

// Only the owner's write bit counts: mode 0464 is read-only although the group may write.
bool is_read_only(const struct stat& status) { return (status.st_mode & S_IWUSR) == 0; }

}  // namespace

PosixFileServices::PosixFileServices() = default;
PosixFileServices::~PosixFileServices() = default;

void PosixFileServices::check_open_request(std::string_view name, FileNumber number) const {
  if (is_bad_open_name(name)) raise(ErrorCode::kBadFileName);
  if (open_files_.contains(number)) raise(ErrorCode::kFileNumberAlreadyOpen);
}

// The reference is good only until the number is closed, which destroys the object.
OpenFile& PosixFileServices::open_file(FileNumber number) {
  const auto found = open_files_.find(number);
  if (found == open_files_.end()) raise(ErrorCode::kFileNumberNotOpen);
  return *found->second;
}

void PosixFileServices::open_probe(std::string_view name, FileNumber number) {
  out_of_memory_as_failure([&] {
    // Must come before the open: emplace keeps an entry that is already there, so a second file
    // under the same number would be opened and then silently dropped.
    check_open_request(name, number);
    open_files_.emplace(number, OpenFile::for_probe(open_for_probe(std::string(name))));
  });
}

void PosixFileServices::open_input(std::string_view name, FileNumber number) {
  out_of_memory_as_failure([&] {
    check_open_request(name, number);
    // A device name is handled before the file system is asked, and only the keyboard can be read
    // from.
    if (const std::optional<DeviceKind> device = device_named(name)) {
      if (*device != DeviceKind::kKeyboard) raise(ErrorCode::kWrongDeviceUse);
      open_files_.emplace(number, OpenFile::for_keyboard());
      return;
    }
    open_files_.emplace(number, OpenFile::for_input(open_for_input(std::string(name))));
  });
}

bool PosixFileServices::at_end(FileNumber number) { return open_file(number).at_end(); }

std::string PosixFileServices::read_line(FileNumber number) {
  return out_of_memory_as_failure([&] { return open_file(number).read_line(); });
}

std::uint32_t PosixFileServices::file_length(FileNumber number) {
  return open_file(number).length();
}

void PosixFileServices::close_file(FileNumber number) {
  const auto found = open_files_.find(number);
  if (found == open_files_.end()) return;
  // The entry leaves the table before close() runs, so the number is free again even when close()
  // raises.
  const std::unique_ptr<OpenFile> file = std::move(found->second);
  open_files_.erase(found);
  file->close();
}

void PosixFileServices::delete_file(std::string_view name) {
  out_of_memory_as_failure([&] {
    // c_str() ends at the first NUL, so a name with one inside would delete the file named by the
    // part before it.
    if (holds_nul(name)) raise(ErrorCode::kBadFileName);
    const std::string path(name);
    struct stat status {};
    if (look_up(path, status) != 0) {
      // Saved first, because later calls may overwrite errno.
      const int error_number = errno;
      raise(code_for_name_failure(error_number, path));
    }
    // Hidden files and directories are not among the entries a delete looks at.
    if (is_hidden_name(path) || S_ISDIR(status.st_mode)) raise(ErrorCode::kFileNotFound);
    // Checked here because root may unlink a file whatever its permissions.
    if (is_read_only(status)) raise(ErrorCode::kAccessDenied);
    if (::unlink(path.c_str()) != 0) {
      const int error_number = errno;
      raise(code_for_name_failure(error_number, path));
    }
  });
}

void PosixFileServices::rename_file(std::string_view existing_name, std::string_view new_name) {
  out_of_memory_as_failure([&] {
    if (is_bad_rename_name(new_name)) raise(ErrorCode::kBadFileName);
    if (is_bad_rename_name(existing_name)) raise(ErrorCode::kBadFileName);
    rename_without_replacing(std::string(existing_name), std::string(new_name));
  });
}

// Each failure is caught on its own, so the remaining files are still closed and nothing leaves
// this noexcept function.
void PosixFileServices::close_all() noexcept {
  for (auto& [number, file] : open_files_) {
    try {
      file->close();
    } catch (...) {
      // The process is ending; a failed close changes nothing for it.
    }
  }
  open_files_.clear();
}

}  // namespace merivol

#include "files/name_lookup.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include "errors/error_code.h"
#include "files/errno_codes-posix.h"
#include "files/path_names-posix.h"
#include "files/retry-posix.h"

namespace merivol {
namespace {

std::string_view last_component(std::string_view name) {
  while (name.size() > 1 && name.back() == '/') name.remove_suffix(1);
  const std::size_t slash = name.rfind('/');
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

// The directory that holds the entry, by identity, and the entry's name in it. When that
// directory cannot be found the name itself has to do.
std::string entry_of(std::string_view name) {
  struct stat directory {};
  const std::string parent = parent_directory(name);
  if (retry_on_interrupt([&] { return ::stat(parent.c_str(), &directory); }) != 0) {
    return std::string("?").append(name);
  }
  return std::to_string(directory.st_dev) + ":" + std::to_string(directory.st_ino) + "/" +
         std::string(last_component(name));
}

// lstat: a symbolic link is looked at as itself, as a rename moves it.
bool look_at(const std::string& path, struct stat& status) {
  if (retry_on_interrupt([&] { return ::lstat(path.c_str(), &status); }) == 0) return true;
  const int error_number = errno;
  // A missing entry, or a missing or non-directory part of its path: nothing has this name.
  if (error_number == ENOENT || error_number == ENOTDIR) return false;
  raise(code_for_name_failure(error_number, path));
}

}  // namespace

NameLookup look_up_name(std::string_view name) {
  const std::string path(name);
  NameLookup found;
  found.entry = entry_of(path);
  struct stat status {};
  if (!look_at(path, status)) return found;
  found.file = FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                            static_cast<std::uint64_t>(status.st_ino)};
  found.links = static_cast<std::uint64_t>(status.st_nlink);
  return found;
}

bool remove_second_name(std::string_view extra_name, std::string_view kept_name) {
  const std::string extra(extra_name);
  const std::string kept(kept_name);
  struct stat extra_status {};
  struct stat kept_status {};
  if (!look_at(extra, extra_status) || !look_at(kept, kept_status)) return false;
  // Checked just before the unlink: one file, two entries, so the file keeps `kept`.
  const bool one_file =
      extra_status.st_dev == kept_status.st_dev && extra_status.st_ino == kept_status.st_ino;
  if (!one_file || S_ISDIR(extra_status.st_mode) || extra_status.st_nlink < 2 ||
      entry_of(extra) == entry_of(kept)) {
    return false;
  }
  if (::unlink(extra.c_str()) != 0) {
    const int error_number = errno;
    raise(code_for_name_failure(error_number, extra));
  }
  return true;
}

}  // namespace merivol

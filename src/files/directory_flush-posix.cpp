#include "files/host_file_system.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "files/errno_codes-posix.h"
#include "files/path_names-posix.h"
#include "files/retry-posix.h"

namespace merivol {
namespace {

// One directory may be named in several ways ("sub", "./sub", "sub/"): the same device and
// inode are the same directory.
using DirectoryIdentity = std::pair<dev_t, ino_t>;

// The directories that hold the names, each spelling once, in the order first named.
std::vector<std::string> directories_holding(std::span<const std::string_view> names) {
  std::vector<std::string> directories;
  for (const std::string_view name : names) {
    std::string directory = parent_directory(name);
    if (std::find(directories.begin(), directories.end(), directory) == directories.end()) {
      directories.push_back(std::move(directory));
    }
  }
  return directories;
}

int open_directory(const std::string& path) {
  return retry_on_interrupt(
      [&] { return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOCTTY | O_CLOEXEC); });
}

DirectoryIdentity identity_of(const HostFile& directory) {
  struct stat status {};
  if (::fstat(static_cast<int>(directory.handle()), &status) != 0) {
    const int error_number = errno;
    raise(code_for_errno(error_number));
  }
  return {status.st_dev, status.st_ino};
}

}  // namespace

void flush_directories_of(std::span<const std::string_view> names) {
  const std::vector<std::string> directories = directories_holding(names);
  // Only when there are several spellings can two of them be one directory.
  const bool may_repeat = directories.size() > 1;
  std::vector<DirectoryIdentity> flushed;
  for (const std::string& path : directories) {
    const int fd = open_directory(path);
    if (fd < 0) {
      const int error_number = errno;
      // Without read permission there is no descriptor to flush the directory through.
      if (error_number == EACCES) continue;
      raise(code_for_errno(error_number));
    }
    const HostFile directory(fd);
    if (may_repeat) {
      const DirectoryIdentity identity = identity_of(directory);
      if (std::find(flushed.begin(), flushed.end(), identity) != flushed.end()) continue;
      flushed.push_back(identity);
    }
    // A flush cut short by a signal is simply made again.
    if (retry_on_interrupt([&] { return ::fsync(fd); }) != 0) {
      const int error_number = errno;
      // The file system has no flush for a directory: nothing more can be done there.
      if (error_number == EINVAL) continue;
      raise(code_for_errno(error_number));
    }
  }
}

}  // namespace merivol

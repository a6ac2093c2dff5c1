#include "files/name_lookup.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstring>

#include "errors/failure.h"
#include "files/checked_paths-posix.h"
#include "files/errno_codes-posix.h"
#include "files/host_files.h"
#include "files/path_names-posix.h"
#include "files/retry-posix.h"
#include "files/system_calls-posix.h"

namespace merivol {
namespace {

std::string_view last_component(std::string_view name) {
  while (name.size() > 1 && name.back() == '/') name.remove_suffix(1);
  const std::size_t slash = name.rfind('/');
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

// The directory that holds the entry, by identity, and the entry's name in it. When that
// directory cannot be found the name itself has to do. Every name is reached as the file
// services reach it (checked_paths-posix.h): as root, through the directories it checked.
std::string entry_of(std::string_view name) {
  const EntryAt entry = entry_at(name);
  struct stat directory {};
  const std::string parent = parent_directory(entry.name);
  if (!entry.in_its_directory || retry_on_interrupt([&] {
                                   return system_calls().fstatat(entry.directory, parent.c_str(),
                                                                 &directory, 0);
                                 }) != 0) {
    return std::string("?").append(name);
  }
  return std::to_string(directory.st_dev) + ":" + std::to_string(directory.st_ino) + "/" +
         std::string(last_component(entry.name));
}

// Without following: a symbolic link is looked at as itself, as a rename moves it.
bool look_at(const std::string& path, struct stat& status) {
  const EntryAt entry = entry_at(path);
  if (retry_on_interrupt([&] {
        return system_calls().fstatat(entry.directory, entry.name.c_str(), &status,
                                      AT_SYMLINK_NOFOLLOW);
      }) == 0) {
    return true;
  }
  const int error_number = errno;
  // A missing entry, or a missing or non-directory part of its path: nothing has this name.
  if (error_number == ENOENT || error_number == ENOTDIR) return false;
  raise_name_failure(error_number, entry.name, entry.directory);
}

bool is_empty_file(const struct stat& status) {
  return S_ISREG(status.st_mode) && status.st_size == 0;
}

// A regular file opened for reading, never a FIFO or a device that could make a read wait.
HostFile open_regular_file(const std::string& path) {
  const EntryAt entry = entry_at(path);
  const int fd = retry_on_interrupt([&] {
    return system_calls().openat(entry.directory, entry.name.c_str(),
                                 O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
  });
  HostFile file(fd < 0 ? HostFile::kNoHandle : fd);
  struct stat status {};
  if (fd < 0 || ::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return HostFile();
  return file;
}

// Reads up to buffer.size() bytes, fewer only at the end of the data.
std::size_t read_fully(HostFile& file, std::span<char> buffer) {
  std::size_t got = 0;
  while (got < buffer.size()) {
    const std::size_t part = file.read(buffer.subspan(got));
    if (part == 0) break;
    got += part;
  }
  return got;
}

bool same_bytes(HostFile& a, HostFile& b) {
  if (a.size() != b.size()) return false;
  std::array<char, 65536> from_a;
  std::array<char, 65536> from_b;
  for (;;) {
    const std::size_t got_a = read_fully(a, from_a);
    const std::size_t got_b = read_fully(b, from_b);
    if (got_a != got_b || std::memcmp(from_a.data(), from_b.data(), got_a) != 0) return false;
    if (got_a < from_a.size()) return true;
  }
}

// Removes `name`; a failure is raised.
void remove_name(const std::string& name) {
  const EntryAt entry = entry_at(name);
  if (retry_while_busy(
          [&] { return system_calls().unlinkat(entry.directory, entry.name.c_str(), 0); }) != 0) {
    const int error_number = errno;
    raise_name_failure(error_number, entry.name, entry.directory);
  }
}

}  // namespace

std::string current_directory_name() {
  char path[4096];
  return ::getcwd(path, sizeof path) != nullptr ? std::string(path) : std::string("?");
}

NameLookup look_up_name(std::string_view name) {
  const std::string path(name);
  NameLookup found;
  found.entry = entry_of(path);
  struct stat status {};
  if (!look_at(path, status)) return found;
  found.file = FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                            static_cast<std::uint64_t>(status.st_ino)};
  found.empty_file = is_empty_file(status);
  return found;
}

bool same_contents(std::string_view a_name, std::string_view b_name) {
  try {
    HostFile a = open_regular_file(std::string(a_name));
    HostFile b = open_regular_file(std::string(b_name));
    if (a.handle() == HostFile::kNoHandle || b.handle() == HostFile::kNoHandle) return false;
    return same_bytes(a, b);
  } catch (const RunTimeError&) {
    return false;
  }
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
  if (!one_file || S_ISDIR(extra_status.st_mode) || entry_of(extra) == entry_of(kept)) {
    return false;
  }
  remove_name(extra);
  return true;
}

bool remove_identical_copy(std::string_view extra_name, std::string_view kept_name) {
  const std::string extra(extra_name);
  const std::string kept(kept_name);
  if (entry_of(extra) == entry_of(kept) || !same_contents(extra, kept)) return false;
  remove_name(extra);
  return true;
}

bool remove_claim(std::string_view name) {
  const std::string path(name);
  struct stat status {};
  if (!look_at(path, status) || !is_empty_file(status)) return false;
  remove_name(path);
  return true;
}

}  // namespace merivol

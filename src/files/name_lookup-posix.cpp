#include "files/name_lookup.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <vector>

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

// What the file system itself shows under `path` now, for a name about to be removed: another
// mount of a share may have changed it a moment ago, and a look-up here is answered from the
// attributes this machine was last told (for a second, on sshfs for 20 s). A file or directory
// is opened, which reaches the server, and looked at through the descriptor with every cache
// passed by; what cannot be opened for reading (a symbolic link, a file without read
// permission, a device) is looked at by name, as freshly as the system allows. False when the
// name is free.
bool look_fresh(const std::string& path, struct stat& status) {
  const EntryAt entry = entry_at(path);
  const SystemCalls& calls = system_calls();
  struct stat seen {};
  if (!look_at(path, seen)) return false;
  if (S_ISREG(seen.st_mode) || S_ISDIR(seen.st_mode)) {
    const int fd = retry_on_interrupt([&] {
      return calls.openat(entry.directory, entry.name.c_str(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
    });
    if (fd >= 0) {
      const int looked = calls.fresh_status(fd, "", &status, AT_EMPTY_PATH);
      const int error_number = errno;
      calls.close(fd);
      if (looked == 0) return true;
      raise_name_failure(error_number, entry.name, entry.directory);
    }
    if (errno == ENOENT || errno == ENOTDIR) return false;
  }
  if (retry_on_interrupt([&] {
        return calls.fresh_status(entry.directory, entry.name.c_str(), &status,
                                  AT_SYMLINK_NOFOLLOW);
      }) == 0) {
    return true;
  }
  const int error_number = errno;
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
  found.file = FileIdentity{std::uint64_t{status.st_dev}, std::uint64_t{status.st_ino}};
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
  if (!look_fresh(extra, extra_status) || !look_fresh(kept, kept_status)) return false;
  // Checked just before the unlink, as the file system shows it now: one file, two entries,
  // so the file keeps `kept`.
  const bool one_file =
      extra_status.st_dev == kept_status.st_dev && extra_status.st_ino == kept_status.st_ino;
  if (!one_file || S_ISDIR(extra_status.st_mode) || entry_of(extra) == entry_of(kept)) {
    return false;
  }
  remove_name(extra);
  return true;
}

// same_contents opens both names and reads what the file system holds under them now.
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
  if (!look_fresh(path, status) || !is_empty_file(status)) return false;
  remove_name(path);
  return true;
}

// --- One entry, however it is spelt ------------------------------------------------------

namespace {

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The letters a to z and A to Z in the other case; every other byte as it is.
std::string other_case(std::string_view name) {
  std::string other(name);
  for (char& c : other) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    } else if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return other;
}

std::string in_small_letters(std::string_view name) {
  std::string small(name);
  for (char& c : small) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return small;
}

std::string joined(const std::string& directory, std::string_view name) {
  return directory + "/" + std::string(name);
}

bool names_something(const std::string& path) {
  struct stat status {};
  return retry_on_interrupt([&] { return ::lstat(path.c_str(), &status); }) == 0;
}

// The names the directory lists, "." and ".." left out; nothing when it cannot be read.
std::optional<std::vector<std::string>> listed_names(const std::string& directory) {
  DIR* listing = ::opendir(directory.c_str());
  if (listing == nullptr) return std::nullopt;
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(listing);
  return names;
}

bool lists(const std::vector<std::string>& listed, std::string_view name) {
  return std::find(listed.begin(), listed.end(), name) != listed.end();
}

// Whether the directory matches names without regard to case: a name it lists is found under
// its other spelling too, and that spelling is no entry of its own. A directory that lists no
// name with a letter cannot tell; it is taken to match so, which only ever makes two free
// names one.
bool matches_without_case(const std::string& directory, const std::vector<std::string>& listed) {
  constexpr int kTries = 8;
  int tried = 0;
  for (const std::string& name : listed) {
    if (std::none_of(name.begin(), name.end(), is_letter)) continue;
    const std::string other = other_case(name);
    if (!names_something(joined(directory, other))) return false;
    if (!lists(listed, other)) return true;
    if (++tried == kTries) break;  // both spellings are entries: this directory tells them apart
  }
  return tried == 0;
}

// The one entry of `listed` that `component` names where case does not count; empty when
// there is none, or more than one.
std::string listed_entry_for(const std::vector<std::string>& listed, std::string_view component) {
  const std::string small = in_small_letters(component);
  std::string found;
  for (const std::string& name : listed) {
    if (in_small_letters(name) != small) continue;
    if (!found.empty()) return "";
    found = name;
  }
  return found;
}

}  // namespace

std::string entry_identity(std::string_view name_view) {
  const std::string name(name_view);
  struct stat directory {};
  const std::string parent = parent_directory(name);
  if (retry_on_interrupt([&] { return ::stat(parent.c_str(), &directory); }) != 0) {
    return std::string("?").append(name);
  }
  const std::string in_directory =
      std::to_string(directory.st_dev) + ":" + std::to_string(directory.st_ino) + "/";
  const std::string_view component = last_component(name);
  const std::string other = other_case(component);
  if (component == "." || component == ".." || other == component) {
    return in_directory + std::string(component);
  }
  struct stat status {};
  if (look_at(name, status)) {
    // Most directories tell case apart: the other spelling names nothing, or an entry of
    // its own, and the name is the entry. Only where it names the same entry does the
    // listing say which one.
    if (!names_something(joined(parent, other))) return in_directory + std::string(component);
    const auto listed = listed_names(parent);
    if (!listed) return "";
    if (lists(*listed, component)) return in_directory + std::string(component);
    const std::string entry = listed_entry_for(*listed, component);
    return entry.empty() ? "" : in_directory + entry;
  }
  const auto listed = listed_names(parent);
  const bool without_case = !listed || matches_without_case(parent, *listed);
  return in_directory + (without_case ? in_small_letters(component) : std::string(component));
}

bool one_entry(std::string_view a, std::string_view b) {
  const std::string entry_of_a = entry_identity(a);
  const std::string entry_of_b = entry_identity(b);
  return entry_of_a.empty() || entry_of_b.empty() || entry_of_a == entry_of_b;
}

}  // namespace merivol

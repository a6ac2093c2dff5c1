#include "files/others_reach.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "errors/failure.h"
#include "files/path_names-posix.h"
#include "files/retry-posix.h"

namespace merivol {
namespace {

constexpr long kFuseMagic = 0x65735546;
constexpr int kMostLinksFollowed = 40;  // as the system's own limit (ELOOP)

[[noreturn]] void refuse() { raise(ErrorCode::kAccessDenied); }

bool is_roots(const struct stat& status) { return status.st_uid == 0; }
bool writable_by_others(const struct stat& status) {
  return (status.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}
// Like /tmp: others may add entries, but only rename or remove their own.
bool sticky_for_all(const struct stat& status) {
  return is_roots(status) && (status.st_mode & S_ISVTX) != 0;
}
bool open_sticky(const struct stat& status) {
  return sticky_for_all(status) && writable_by_others(status);
}
// Only root may pass through it: nothing below it is within another user's reach.
bool closed_to_others(const struct stat& status) {
  return is_roots(status) && !writable_by_others(status) &&
         (status.st_mode & (S_IXGRP | S_IXOTH)) == 0;
}

std::string read_whole(const char* path) {
  std::string text;
  const int fd = retry_on_interrupt([&] { return ::open(path, O_RDONLY | O_CLOEXEC); });
  if (fd < 0) return text;
  char buffer[4096];
  for (;;) {
    const ssize_t got = retry_on_interrupt([&] { return ::read(fd, buffer, sizeof buffer); });
    if (got <= 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return text;
}

// The parts of `text` between the separators, empty ones left out.
std::vector<std::string_view> parts_of(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = std::min(text.find(separator, start), text.size());
    if (end > start) parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}
std::vector<std::string_view> words_of(std::string_view line) { return parts_of(line, ' '); }

// A FUSE file system mounted by root without allow_other lets no other user in at all, whatever
// the modes it shows: FAT and exFAT have none and show 0777. Read from the mount's line in
// /proc/self/mountinfo: "ID PARENT MAJOR:MINOR ROOT POINT OPTIONS ... - fuse.TYPE SOURCE
// rw,user_id=0,...".
bool fuse_mount_only_root_enters(const std::string& path, dev_t device) {
  struct statfs file_system {};
  if (::statfs(path.c_str(), &file_system) != 0 || file_system.f_type != kFuseMagic) return false;
  const std::string wanted = std::to_string(major(device)) + ":" + std::to_string(minor(device));
  const std::string table = read_whole("/proc/self/mountinfo");
  std::string_view lines = table;
  while (!lines.empty()) {
    const std::size_t end = std::min(lines.find('\n'), lines.size());
    const std::string_view line = lines.substr(0, end);
    lines.remove_prefix(std::min(end + 1, lines.size()));
    const std::vector<std::string_view> fields = words_of(line);
    if (fields.size() < 3 || fields[2] != wanted) continue;
    const std::size_t separator = line.find(" - ");
    if (separator == std::string_view::npos) return false;
    const std::vector<std::string_view> rest = words_of(line.substr(separator + 3));
    if (rest.size() < 3) return false;
    std::string options(1, ',');
    options.append(rest[2]).push_back(',');
    return rest[0].starts_with("fuse") && options.find(",allow_other,") == std::string::npos &&
           options.find(",user_id=0,") != std::string::npos;
  }
  return false;
}

// The components of a path, in order; "" and the slashes between them are dropped.
std::vector<std::string> components_of(std::string_view path) {
  std::vector<std::string> components;
  for (const std::string_view part : parts_of(path, '/')) components.emplace_back(part);
  return components;
}

// A directory the walk has passed: its path from "/" without symbolic links.
struct Place {
  std::string path;  // "" for "/"
  bool closed;       // only root may pass through it
  bool sticky;       // sticky, and others may write it
};

// The directories this process has walked through. Only root could change them, so they stay
// as they were checked, and a second walk passes them without looking again.
std::vector<Place>& places_passed() {
  static std::vector<Place> passed;
  return passed;
}

const Place* passed(const std::string& path) {
  for (const Place& place : places_passed()) {
    if (place.path == path) return &place;
  }
  return nullptr;
}

const std::string& current_directory() {
  static const std::string path = [] {
    char cwd[4096];
    if (::getcwd(cwd, sizeof cwd) == nullptr) refuse();
    return std::string(cwd);
  }();
  return path;
}

// A path followed from "/" component by component, as the system resolves it, symbolic
// links included, refusing at the first thing another user could change.
class Walk {
 public:
  Walk() {
    if (const Place* root = passed("")) {
      places_.push_back(*root);
      return;
    }
    struct stat status {};
    if (::lstat("/", &status) != 0) refuse();
    if (!is_roots(status) || writable_by_others(status)) refuse();
    places_.push_back({"", closed_to_others(status), open_sticky(status)});
    places_passed().push_back(places_.back());
  }

  // Walks to the directory that holds `name` (relative to the current directory, or to the
  // place reached when `from_here`) and returns the name of the entry in it.
  std::string to_directory_of(std::string_view name, bool from_here = false) {
    if (!name.starts_with('/') && !from_here) {
      places_.resize(1);
      follow(components_of(current_directory()));
    } else if (name.starts_with('/')) {
      places_.resize(1);
    }
    std::vector<std::string> components = components_of(name);
    if (components.empty()) return ".";
    std::string entry = components.back();
    components.pop_back();
    follow(components);
    return entry;
  }

  std::string path_of(const std::string& entry) const { return here() + "/" + entry; }
  bool gone() const { return gone_; }
  bool closed() const {
    for (const Place& place : places_) {
      if (place.closed) return true;
    }
    return false;
  }
  bool sticky() const { return places_.back().sticky; }
  bool follow_link(const std::string& path) { return ++links_ <= kMostLinksFollowed && read(path); }
  const std::string& target() const { return target_; }

 private:
  const std::string& here() const { return places_.back().path; }

  bool read(const std::string& path) {
    char buffer[4096];
    const ssize_t length = ::readlink(path.c_str(), buffer, sizeof buffer);
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof buffer) return false;
    target_.assign(buffer, static_cast<std::size_t>(length));
    return true;
  }

  // Walks `components` in order; a symbolic link's target takes its place.
  void follow(const std::vector<std::string>& components) {
    // The components still to walk, the next one last.
    std::vector<std::string> pending(components.rbegin(), components.rend());
    while (!pending.empty() && !gone_) {
      const std::string component = pending.back();
      pending.pop_back();
      if (component == ".") continue;
      if (component == "..") {
        if (places_.size() > 1) places_.pop_back();
        continue;
      }
      const std::string path = path_of(component);
      if (const Place* place = passed(path)) {
        places_.push_back(*place);
        continue;
      }
      struct stat status {};
      // Nothing further to check: what is not there, the open or the rename finds missing.
      if (::lstat(path.c_str(), &status) != 0) {
        gone_ = true;
        return;
      }
      if (S_ISLNK(status.st_mode)) {
        if (!closed() && !is_roots(status)) refuse();
        if (!follow_link(path)) {
          gone_ = true;
          return;
        }
        const std::vector<std::string> more = components_of(target_);
        if (target_.starts_with('/')) places_.resize(1);
        pending.insert(pending.end(), more.rbegin(), more.rend());
        continue;
      }
      if (!S_ISDIR(status.st_mode)) {
        gone_ = true;
        return;
      }
      bool closed_here = closed_to_others(status);
      const bool others_could_change =
          !closed() &&
          (!is_roots(status) || (writable_by_others(status) && !sticky_for_all(status)));
      if (others_could_change) {
        if (!fuse_mount_only_root_enters(path, status.st_dev)) refuse();
        closed_here = true;
      }
      places_.push_back({path, closed_here, open_sticky(status)});
      places_passed().push_back(places_.back());
    }
  }

  std::vector<Place> places_;
  std::string target_;
  int links_ = 0;
  bool gone_ = false;
};

}  // namespace

bool runs_as_root() {
  static const bool root = ::geteuid() == 0;
  return root;
}

void refuse_file_others_could_change(std::string_view name) {
  if (!runs_as_root()) return;
  Walk walk;
  std::string entry = walk.to_directory_of(name);
  while (!walk.gone()) {
    const std::string path = walk.path_of(entry);
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) return;
    // Within reach of others, another user's file or link, or a file they may write, is
    // theirs to change while root reads it.
    const bool reachable = !walk.closed();
    if (reachable && !is_roots(status)) refuse();
    if (!S_ISLNK(status.st_mode)) {
      // What is not a regular file (a device, a FIFO) the open refuses by itself.
      if (reachable && S_ISREG(status.st_mode) && writable_by_others(status)) refuse();
      return;
    }
    if (!walk.follow_link(path)) return;
    const std::string target = walk.target();
    entry = walk.to_directory_of(target, true);
  }
}

void refuse_entries_others_could_change(std::span<const std::string_view> names) {
  if (!runs_as_root()) return;
  // Names in one directory, spelt alike, need one walk to it: whether it is a sticky one that
  // others may write, where another user's entry is theirs to move.
  std::vector<std::pair<std::string, bool>> walked;
  for (const std::string_view name : names) {
    const std::string directory = parent_directory(name);
    auto found = std::find_if(walked.begin(), walked.end(),
                              [&](const auto& entry) { return entry.first == directory; });
    if (found == walked.end()) {
      Walk walk;
      walk.to_directory_of(name);
      walked.emplace_back(directory, !walk.gone() && !walk.closed() && walk.sticky());
      found = walked.end() - 1;
    }
    struct stat status {};
    if (found->second && ::lstat(std::string(name).c_str(), &status) == 0 && !is_roots(status)) {
      refuse();
    }
  }
}

}  // namespace merivol

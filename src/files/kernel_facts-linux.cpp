#include "files/kernel_facts-posix.h"

#include <fcntl.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>

#include "files/retry-posix.h"

namespace merivol {
namespace {

constexpr long kFuseMagic = 0x65735546;

// A small file of /proc whole; empty when it cannot be read.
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

// Field `index` (from 0) of a line of blank-separated fields; empty when there are fewer.
std::string_view field(std::string_view line, int index) {
  for (int k = 0; k < index; ++k) {
    const std::size_t blank = line.find(' ');
    if (blank == std::string_view::npos) return {};
    line.remove_prefix(blank + 1);
  }
  return line.substr(0, line.find(' '));
}

// The number of "user_id=N," in a mount's options, which end in a comma here.
std::optional<uid_t> user_id_in(const std::string& options) {
  const std::size_t at = options.find(",user_id=");
  if (at == std::string::npos) return std::nullopt;
  uid_t user = 0;
  const char* digit = options.c_str() + at + 9;
  if (*digit < '0' || *digit > '9') return std::nullopt;
  for (; *digit >= '0' && *digit <= '9'; ++digit) {
    user = user * 10 + static_cast<uid_t>(*digit - '0');
  }
  if (*digit != ',') return std::nullopt;
  return user;
}

}  // namespace

std::optional<bool> on_fuse_mount(int fd) {
  struct statfs file_system {};
  if (retry_on_interrupt([&] { return ::fstatfs(fd, &file_system); }) != 0) return std::nullopt;
  return file_system.f_type == kFuseMagic;
}

std::optional<bool> on_fuse_mount(const std::string& path) {
  struct statfs file_system {};
  if (retry_on_interrupt([&] { return ::statfs(path.c_str(), &file_system); }) != 0) {
    return std::nullopt;
  }
  return file_system.f_type == kFuseMagic;
}

// A line of /proc/self/mountinfo: "ID PARENT MAJOR:MINOR ROOT POINT OPTIONS ... - TYPE SOURCE
// SUPER-OPTIONS", the super-block's options holding user_id= for FUSE.
std::optional<MountLine> mount_line(dev_t device) {
  const std::string wanted = std::to_string(major(device)) + ":" + std::to_string(minor(device));
  const std::string table = read_whole("/proc/self/mountinfo");
  std::string_view lines = table;
  while (!lines.empty()) {
    const std::size_t end = std::min(lines.find('\n'), lines.size());
    const std::string_view line = lines.substr(0, end);
    lines.remove_prefix(std::min(end + 1, lines.size()));
    if (field(line, 2) != wanted) continue;
    const std::size_t separator = line.find(" - ");
    if (separator == std::string_view::npos) return std::nullopt;
    const std::string_view after = line.substr(separator + 3);
    std::string options(1, ',');
    options.append(field(after, 2)).push_back(',');
    return MountLine{std::string(field(after, 0)), user_id_in(options)};
  }
  return std::nullopt;
}

bool others_may_link_roots_files() {
  static const bool may = read_whole("/proc/sys/fs/protected_hardlinks").substr(0, 1) != "1";
  return may;
}

}  // namespace merivol

#include <errno.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "files/others_reach-posix.h"
#include "files/retry-posix.h"
#include "files/system_calls-posix.h"

// What only Linux tells root's walk: openat2, FUSE mounts and their makers, and whether
// anyone may link root's files.
namespace merivol {
namespace {

constexpr long kFuseMagic = 0x65735546;
constexpr uid_t kSomeoneElse = static_cast<uid_t>(-1);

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

// The user_id= of the options of the mount of `device` in /proc/self/mountinfo: "ID PARENT
// MAJOR:MINOR ROOT POINT OPTIONS ... - fuse.TYPE SOURCE rw,user_id=1000,group_id=1000,...".
uid_t maker_in_mountinfo(dev_t device) {
  const std::string wanted = std::to_string(major(device)) + ":" + std::to_string(minor(device));
  const std::string table = read_whole("/proc/self/mountinfo");
  std::string_view lines = table;
  while (!lines.empty()) {
    const std::size_t end = std::min(lines.find('\n'), lines.size());
    const std::string_view line = lines.substr(0, end);
    lines.remove_prefix(std::min(end + 1, lines.size()));
    if (field(line, 2) != wanted) continue;
    const std::size_t separator = line.find(" - ");
    if (separator == std::string_view::npos) return kSomeoneElse;
    std::string options(1, ',');
    options.append(field(line.substr(separator + 3), 2)).push_back(',');
    const std::size_t at = options.find(",user_id=");
    if (at == std::string::npos) return kSomeoneElse;
    uid_t user = 0;
    const char* digit = options.c_str() + at + 9;
    if (*digit < '0' || *digit > '9') return kSomeoneElse;
    for (; *digit >= '0' && *digit <= '9'; ++digit)
      user = user * 10 + static_cast<uid_t>(*digit - '0');
    return *digit == ',' ? user : kSomeoneElse;
  }
  return kSomeoneElse;
}

}  // namespace

// The one plain name in `directory`, never a link followed, never a step out of it, never a
// magic link of /proc: the directory, or the link itself (O_PATH with O_NOFOLLOW).
int open_entry_call(int directory, const char* name) {
  open_how how{};
  how.flags = O_PATH | O_NOFOLLOW | O_CLOEXEC;
  how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS | RESOLVE_BENEATH;
  return static_cast<int>(::syscall(SYS_openat2, directory, name, &how, sizeof how));
}

std::optional<uid_t> fuse_mount_maker(int fd, dev_t device) {
  struct statfs file_system {};
  if (retry_on_interrupt([&] { return ::fstatfs(fd, &file_system); }) != 0) return kSomeoneElse;
  if (file_system.f_type != kFuseMagic) return std::nullopt;
  return maker_in_mountinfo(device);
}

bool others_may_link_roots_files() {
  static const bool may = read_whole("/proc/sys/fs/protected_hardlinks").substr(0, 1) != "1";
  return may;
}

}  // namespace merivol

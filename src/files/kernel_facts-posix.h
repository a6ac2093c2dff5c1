#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

// What only the kernel can tell, which each Unix tells in its own way (kernel_facts-linux.cpp:
// statfs's FUSE magic, /proc/self/mountinfo, /proc/sys/fs): which mount a file lies on, for
// root's walk (who made a FUSE mount), merivol-recover and the set's lock (which driver it is);
// and whether anyone may link root's files.
namespace merivol {

// Whether the file open as `fd`, or at `path`, lies on a FUSE mount; nothing when that cannot
// be told.
std::optional<bool> on_fuse_mount(int fd);
std::optional<bool> on_fuse_mount(const std::string& path);

// The mount of `device` as the kernel lists it: the type it mounts as ("fuse.sshfs") and, where
// its options name one, the user it was mounted for (user_id=). Nothing when no mount is the
// device's, or the list cannot be read.
struct MountLine {
  std::string type;
  std::optional<uid_t> user_id;
};
std::optional<MountLine> mount_line(dev_t device);

// Whether the system lets a user make a hard link to a file of root's that they may not
// write (Linux: fs.protected_hardlinks is 0). Asked only when it matters; when it cannot be
// read, yes.
bool others_may_link_roots_files();

}  // namespace merivol

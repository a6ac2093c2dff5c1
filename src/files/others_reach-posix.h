#pragma once

#include <sys/types.h>

#include <optional>

// What root's walk (others_reach-posix.cpp) asks that only some systems can tell. Each system
// has its own implementation (others_reach-linux.cpp).
namespace merivol {

// The maker of a FUSE file system: for the directory `fd`, whose device is `device`, the user
// who mounted it when it is the root of a FUSE mount (nothing when it is not FUSE). A FUSE
// file system shows whatever owners and modes its maker's program says. When the maker cannot
// be read, a user other than root.
std::optional<uid_t> fuse_mount_maker(int fd, dev_t device);

// Whether the system lets a user make a hard link to a file of root's that they may not
// write (Linux: fs.protected_hardlinks is 0). Asked only when it matters; when it cannot be
// read, yes.
bool others_may_link_roots_files();

}  // namespace merivol

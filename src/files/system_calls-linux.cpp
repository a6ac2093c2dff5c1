#include <errno.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "files/system_calls-posix.h"

// The entries of the table of system calls that only Linux has.
namespace merivol {
namespace {

// statx's fields are 64 bits wide everywhere; struct stat's are the host's own.
timespec time_of(const struct statx_timestamp& stamp) {
  timespec time{};
  time.tv_sec = static_cast<decltype(time.tv_sec)>(stamp.tv_sec);
  time.tv_nsec = static_cast<decltype(time.tv_nsec)>(stamp.tv_nsec);
  return time;
}

}  // namespace

// The rename that never replaces a file, in one call (ext4, xfs, btrfs, tmpfs, overlayfs;
// other file systems answer EINVAL).
int rename_no_replace_call(int from_directory, const char* from, int to_directory, const char* to) {
  return ::renameat2(from_directory, from, to_directory, to, RENAME_NOREPLACE);
}

// The one plain name in `directory`, never a link followed, never a step out of it, never a
// magic link of /proc: the directory, or the link itself (O_PATH with O_NOFOLLOW).
int open_entry_call(int directory, const char* name) {
  open_how how{};
  how.flags = O_PATH | O_NOFOLLOW | O_CLOEXEC;
  how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS | RESOLVE_BENEATH;
  return static_cast<int>(::syscall(SYS_openat2, directory, name, &how, sizeof how));
}

// What the file system itself says of an entry now. A FUSE mount otherwise answers a look-up
// from the attributes it was last told, for a second or more (sshfs's own cache: 20 s), while
// another mount of the same share may have changed the entry meanwhile. A kernel without
// statx (before 4.11) gets fstatat, which is all it has.
int fresh_status_call(int directory, const char* name, struct stat* status, int flags) {
  struct statx found {};
  if (::statx(directory, name, flags | AT_STATX_FORCE_SYNC, STATX_BASIC_STATS, &found) != 0) {
    if (errno != ENOSYS) return -1;
    return ::fstatat(directory, name, status, flags);
  }
  *status = {};
  status->st_dev = makedev(found.stx_dev_major, found.stx_dev_minor);
  status->st_ino = static_cast<ino_t>(found.stx_ino);
  status->st_mode = found.stx_mode;
  status->st_nlink = found.stx_nlink;
  status->st_uid = found.stx_uid;
  status->st_gid = found.stx_gid;
  status->st_rdev = makedev(found.stx_rdev_major, found.stx_rdev_minor);
  status->st_size = static_cast<off_t>(found.stx_size);
  status->st_blksize = static_cast<blksize_t>(found.stx_blksize);
  status->st_blocks = static_cast<blkcnt_t>(found.stx_blocks);
  status->st_atim = time_of(found.stx_atime);
  status->st_mtim = time_of(found.stx_mtime);
  status->st_ctim = time_of(found.stx_ctime);
  return 0;
}

}  // namespace merivol

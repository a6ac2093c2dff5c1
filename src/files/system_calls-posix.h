#pragma once

#include <sys/stat.h>
#include <sys/types.h>

// The system calls through which the rename ways, the set's lock and flush, and root's walk
// reach the file system: one table of function pointers, the real calls by default. Each
// entry behaves as the system call of its name (a result, or -1 with errno set), so that a
// test can put in an entry of its own that fails the k-th call with an errno, and drive every
// way of a rename and every failure of it in process, on every host, also under an emulator.
namespace merivol {

struct SystemCalls {
  // renameat2(..., RENAME_NOREPLACE) where the system has it; elsewhere -1 with ENOSYS, which
  // the caller takes as "not to be had", like the EINVAL of a file system without it.
  int (*rename_no_replace)(int from_directory, const char* from, int to_directory, const char* to);
  int (*renameat)(int from_directory, const char* from, int to_directory, const char* to);
  int (*linkat)(int from_directory, const char* from, int to_directory, const char* to, int flags);
  int (*unlinkat)(int directory, const char* name, int flags);
  int (*mknodat)(int directory, const char* name, mode_t mode, dev_t device);
  int (*mkdirat)(int directory, const char* name, mode_t mode);
  int (*openat)(int directory, const char* name, int flags, mode_t mode);
  // Opens the one entry `name` of `directory` for looking at it (O_PATH on Linux, through
  // openat2 with every way of following a link shut): a directory, or the symbolic link itself.
  // Where the system has no such call, -1 with ENOSYS, and the walk opens with openat.
  int (*open_entry)(int directory, const char* name);
  int (*fstatat)(int directory, const char* name, struct stat* status, int flags);
  int (*fstat)(int fd, struct stat* status);
  // fstatat that asks the file system itself, never a cache of the kernel's: on Linux statx
  // with AT_STATX_FORCE_SYNC (AT_EMPTY_PATH and "" look at `directory` itself); where the
  // system has no such call, fstatat.
  int (*fresh_status)(int directory, const char* name, struct stat* status, int flags);
  // 1 when `directory` may be reached through another view too: a FUSE driver's view of a
  // share (sshfs, smbnetfs, rclone) or of a directory the kernel reaches as well (bindfs, any
  // other but the drivers of a disk of this machine); 0 when not; -1 with errno when that
  // cannot be told.
  int (*on_shared_view)(int directory);
  ssize_t (*readlinkat)(int directory, const char* name, char* buffer, size_t size);
  int (*flock)(int fd, int operation);
  int (*fsync)(int fd);
  int (*close)(int fd);
};

// The table in force.
SystemCalls& system_calls();
// The real calls, as the table holds them unless a test has put in others.
const SystemCalls& real_system_calls();

// What only some systems have, behind the table (system_calls-linux.cpp), and the look at a
// directory's mount (step_traces-posix.cpp).
int rename_no_replace_call(int from_directory, const char* from, int to_directory, const char* to);
int open_entry_call(int directory, const char* name);
int fresh_status_call(int directory, const char* name, struct stat* status, int flags);
int on_shared_view_call(int directory);

}  // namespace merivol

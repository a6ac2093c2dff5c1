#include "files/step_traces.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "files/kernel_facts-posix.h"
#include "files/name_lookup.h"
#include "files/path_names-posix.h"
#include "files/retry-posix.h"
#include "files/system_calls-posix.h"

// Which way a step takes depends on the file system (renaming-posix.cpp): the no-replace
// rename, a link that is seen to hold the one file, or else a claim. None of these can be
// tried without changing the directory, and a try on a name in use tells nothing: the kernel
// refuses a rename or a link onto it before the file system is asked. So the ways are read
// from what the kernel tells of the directory's file system:
// - the kernel's own file systems rename without replacing (ext4, xfs, btrfs, tmpfs,
//   overlayfs, vfat, exfat, ntfs3, cifs) or have links with true inode numbers (nfs): no step
//   there leaves a claim or a copy;
// - a FUSE driver is known by the type it mounts as, and by whether its listing gives the
//   inode numbers a look-up gives: a driver that makes up a number for each name cannot vouch
//   for a link. Each one measured is in the table below; the steps of any other (bindfs and
//   ntfs-3g, which link) are read as leaving nothing, so that nothing is undone on a guess.
namespace merivol {
namespace {

struct FuseDriver {
  std::string_view type;   // as /proc/self/mountinfo shows it
  bool own_inode_numbers;  // its listing and its look-ups give each file one number
  StepTraces traces;
  // It reaches files that other machines, or other mounts, reach too: a share or a remote;
  // not a disk of this machine.
  bool shared = false;
};

// Measured on Debian 12 with each driver's own defaults (docs/file-systems.md).
constexpr FuseDriver kFuseDrivers[] = {
    // Links on the server, but a number for each name: merivol takes such a link back.
    {"fuse.sshfs",
     false,
     {.claims = true, .claims_show_no_mode = true, .links_show_as_copies = true},
     true},
    // No links (EPERM, and rclone's EIO); every file shows one mode.
    {"fuse.fusefat", false, {.claims = true}},
    {"fuse.smbnetfs", false, {.claims = true}, true},
    {"fuse.rclone", true, {.claims = true}, true},
    // exfat-fuse; ntfs-3g on a block device is fuseblk too, but links with numbers of its own.
    {"fuseblk", false, {.claims = true}},
    // ntfs-3g on an image file: links with numbers of its own, and a disk of this machine.
    {"fuse.ntfs-3g", true, {}},
    {"fuse.lowntfs-3g", true, {}},
};

// The type of the file system of `device` as it mounts ("fuse.sshfs"); empty when not known.
std::string mounted_type(dev_t device) {
  const std::optional<MountLine> line = mount_line(device);
  return line ? line->type : std::string();
}

// Whether the directory's listing gives an entry the inode number a look-up of it gives. A
// FUSE driver that has no numbers of its own lists "unknown" (0xffffffff) and makes one up for
// each name it is asked about. Nothing listed, or nothing that can be looked at: no.
bool lists_own_inode_numbers(const std::string& directory) {
  DIR* listing = ::opendir(directory.c_str());
  if (listing == nullptr) return false;
  bool own = false;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat status {};
    const std::string path = directory + "/" + std::string(name);
    if (::lstat(path.c_str(), &status) != 0) continue;
    own = status.st_ino == entry->d_ino;
    break;
  }
  ::closedir(listing);
  return own;
}

bool look_at(const std::string& path, struct stat& status) {
  return retry_on_interrupt([&] { return ::lstat(path.c_str(), &status); }) == 0;
}

}  // namespace

// The share lock (set_directories-posix.cpp) is made where a directory may be reached through
// another view too: a FUSE driver shows another program's view of files, of a share (sshfs,
// smbnetfs, rclone) or of a directory the kernel reaches as well (bindfs, and any driver not in
// the table). Only the drivers of a disk of this machine (fusefat, exfat-fuse, ntfs-3g) are
// reached through this kernel alone, whose lock keeps every other worker away. Told by the
// mount's type alone, which costs no look at the directory's entries.
int on_shared_view_call(int directory) {
  const std::optional<bool> fuse = on_fuse_mount(directory);
  if (!fuse) return -1;
  if (!*fuse) return 0;
  struct stat status {};
  if (::fstat(directory, &status) != 0) return -1;
  const std::string type = mounted_type(status.st_dev);
  for (const FuseDriver& driver : kFuseDrivers) {
    if (driver.type == type) return driver.shared ? 1 : 0;
  }
  return 1;
}

StepTraces step_traces_in_directory_of(std::string_view name) {
  const std::string directory = parent_directory(name);
  struct stat status {};
  if (on_fuse_mount(directory) != true || ::stat(directory.c_str(), &status) != 0) return {};
  const std::string type = mounted_type(status.st_dev);
  const bool own_numbers = lists_own_inode_numbers(directory);
  for (const FuseDriver& driver : kFuseDrivers) {
    if (driver.type == type && driver.own_inode_numbers == own_numbers) return driver.traces;
  }
  return {};
}

bool may_be_a_claim(std::string_view name) {
  const std::string path(name);
  struct stat status {};
  if (!look_at(path, status) || !S_ISREG(status.st_mode) || status.st_size != 0) return false;
  const StepTraces traces = step_traces_in_directory_of(name);
  return traces.claims && (!traces.claims_show_no_mode || (status.st_mode & 07777) == 0);
}

bool may_be_a_link_shown_as_a_copy(std::string_view new_name, std::string_view source) {
  if (!step_traces_in_directory_of(new_name).links_show_as_copies) return false;
  struct stat a {};
  struct stat b {};
  if (!look_at(std::string(new_name), a) || !look_at(std::string(source), b)) return false;
  // What the server tells of its one file, under either name.
  const bool alike = S_ISREG(a.st_mode) && a.st_mode == b.st_mode && a.st_size == b.st_size &&
                     a.st_uid == b.st_uid && a.st_gid == b.st_gid &&
                     a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
  return alike && same_contents(new_name, source);
}

}  // namespace merivol

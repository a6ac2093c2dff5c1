#pragma once

// File systems that a test makes and mounts for itself, as root: disk images of ext4, xfs
// and btrfs on loop devices, tmpfs, overlayfs, and the FUSE file systems that users keep
// their files on: bindfs, FAT32 (fusefat) and NTFS (ntfs-3g) on image files, exFAT
// (exfat-fuse) on a loop device, sshfs to an sshd and smbnetfs to an smbd that the test
// starts on 127.0.0.1, and rclone mounts of a local remote and of sftp to such an sshd. Everything
// is mounted in a mount namespace of the test process's own and every driver and server is a child
// that ends with it, so that a test that dies leaves no mount behind (and with it no loop device:
// each one detaches itself once nothing holds it); a test that ends, passed or failed, unmounts
// everything it mounted and stops every driver and server it started.

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/background_process.h"
#include "support/loop_device.h"
#include "support/temp_dir.h"

namespace merivol::testing {

enum class FileSystemKind {
  kExt4,
  kXfs,
  kBtrfs,
  kTmpfs,
  kOverlay,
  kBindfs,
  kFat32,
  kExfat,
  kNtfs,
  kSshfs,
  kSmb,
  kRcloneLocal,
  kRcloneSftp
};

std::string_view name_of(FileSystemKind kind);
inline void PrintTo(FileSystemKind kind, std::ostream* out) { *out << name_of(kind); }

// ext4, xfs, btrfs, FAT32, exFAT and NTFS live on a disk image whose copy can be taken.
bool has_disk_image(FileSystemKind kind);

inline const std::vector<FileSystemKind> kDiskFileSystems = {
    FileSystemKind::kExt4, FileSystemKind::kXfs, FileSystemKind::kBtrfs};
inline const std::vector<FileSystemKind> kEveryFileSystem = {
    FileSystemKind::kExt4,  FileSystemKind::kXfs,     FileSystemKind::kBtrfs,
    FileSystemKind::kTmpfs, FileSystemKind::kOverlay, FileSystemKind::kBindfs};
// Where users keep the files they rotate: USB sticks, Windows disks and network shares, with
// ext4 and tmpfs beside them as the file systems that have every call.
inline const std::vector<FileSystemKind> kUserMounts = {
    FileSystemKind::kExt4,      FileSystemKind::kTmpfs, FileSystemKind::kBindfs,
    FileSystemKind::kFat32,     FileSystemKind::kExfat, FileSystemKind::kNtfs,
    FileSystemKind::kSshfs,     FileSystemKind::kSmb,   FileSystemKind::kRcloneLocal,
    FileSystemKind::kRcloneSftp};

// A mounted file system, unmounted when the object goes; with it go the FUSE driver that
// serves it and the loop device under it.
class Mount {
 public:
  Mount() = default;
  explicit Mount(std::filesystem::path target, BackgroundProcess driver = {},
                 LoopDevice device = {})
      : target_(std::move(target)), driver_(std::move(driver)), device_(std::move(device)) {}
  ~Mount();
  Mount(Mount&& other) noexcept
      : target_(std::exchange(other.target_, {})),
        driver_(std::move(other.driver_)),
        device_(std::move(other.device_)) {}
  Mount& operator=(Mount&& other) noexcept;
  Mount(const Mount&) = delete;
  Mount& operator=(const Mount&) = delete;

  const std::filesystem::path& path() const { return target_; }
  // Unmounts, then waits for the driver to end (a FUSE driver writes out what it holds
  // then) and for the loop device to go.
  void unmount();

 private:
  std::filesystem::path target_;
  BackgroundProcess driver_;
  LoopDevice device_;
};

class SshServer;
class SmbServer;

// One file system of `kind`, made empty and mounted. When the machine cannot make it (not
// root, no loop devices, no FUSE, a tool missing), unavailable() says why and nothing is
// mounted: the test is then skipped with that message.
//
// exFAT, NTFS and SMB have no owners or modes of their own, and their drivers show every
// directory as writable by everyone unless told otherwise; root's runs refuse such a path. So
// by default they are mounted as the documents tell root to mount them, with umask=022, and
// `shown_modes` kDriversOwn leaves them as the drivers show them.
enum class ShownModes { kRootsOnly, kDriversOwn };

class MountedFileSystem {
 public:
  explicit MountedFileSystem(FileSystemKind kind, ShownModes shown_modes = ShownModes::kRootsOnly);
  ~MountedFileSystem();
  MountedFileSystem(const MountedFileSystem&) = delete;
  MountedFileSystem& operator=(const MountedFileSystem&) = delete;

  FileSystemKind kind() const { return kind_; }
  const std::string& unavailable() const { return unavailable_; }
  // Where the tests write: the root of the mounted file system (of the share on SMB).
  const std::filesystem::path& root() const { return root_; }
  // The same files through a second view, as another machine sees a share: a second smbnetfs
  // mount of the same share, a second sshfs mount of the same served directory, or the source
  // directory beside bindfs. Mounted at the first call; only for those three kinds.
  const std::filesystem::path& other_view();
  // Where the files of a share or of bindfs really are: the directory the server serves, or
  // bindfs's source, which no cache of a mount stands in front of.
  const std::filesystem::path& served_directory() const { return base_.path(); }

  // What was written so far becomes the state a run starts from: on a disk, it is written
  // out (syncfs); a FUSE driver of a disk image is stopped and started again, so that the
  // image holds all of it and the driver nothing of its own; on overlayfs, it moves into
  // the lower layer, as files that the run finds there and that the file system must copy
  // up to rename.
  void settle();
  // Everything written so far reaches the disk: syncfs, and on a FUSE driver of a disk image
  // an fsync of every directory and file, which the driver answers by writing out what it
  // holds.
  void sync() const;
  // A copy of the disk image as it is this instant, which is what a power loss now would
  // leave, mounted read-only on a loop device of its own (mounting replays the journal).
  // Only for a kind with a disk image; a FUSE driver mounts the copy read-only.
  Mount copy_of_the_disk();

 private:
  void make_disk();
  void make_tmpfs();
  void make_overlay();
  void mount_overlay();
  void make_bindfs();
  void make_fuse_image();
  Mount mount_fuse_image(const std::filesystem::path& image, const std::filesystem::path& target,
                         bool read_only) const;
  void make_sshfs();
  void make_smb();
  Mount mount_smbnetfs(const std::string& name, std::filesystem::path& share) const;
  Mount mount_sshfs(const std::string& name) const;
  void make_rclone();
  void mount_tmpfs_base(const char* name);
  void stop_everything();

  FileSystemKind kind_;
  ShownModes shown_modes_;
  std::string unavailable_;
  TempDir workspace_;  // images, layers, mount points, servers; removed after every unmount
  std::filesystem::path image_;
  int copies_ = 0;
  Mount base_;  // the tmpfs under the layers of overlayfs, the source of bindfs, the served
                // directory of sshfs and SMB
  std::unique_ptr<SshServer> ssh_server_;
  std::unique_ptr<SmbServer> smb_server_;
  Mount mounted_;
  std::filesystem::path root_;
  Mount other_mount_;
  std::filesystem::path other_root_;
};

// The files under `set_dir` (a directory of the mounted file system `on`) as the mounted
// copy shows them.
std::filesystem::path in_copy(const Mount& copy, const MountedFileSystem& on,
                              const std::filesystem::path& set_dir);

}  // namespace merivol::testing

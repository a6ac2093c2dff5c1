#pragma once

// File systems that a test makes and mounts for itself, as root: disk images of ext4, xfs
// and btrfs on loop devices, tmpfs, overlayfs and the bindfs FUSE file system. Everything is
// mounted in a mount namespace of the test process's own, so that a test that dies leaves no
// mount behind (and with it no loop device: each one detaches itself when its mount goes);
// a test that ends, passed or failed, unmounts everything it mounted.

#include <sys/types.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/temp_dir.h"

namespace merivol::testing {

enum class FileSystemKind { kExt4, kXfs, kBtrfs, kTmpfs, kOverlay, kBindfs };

std::string_view name_of(FileSystemKind kind);
inline void PrintTo(FileSystemKind kind, std::ostream* out) { *out << name_of(kind); }

// ext4, xfs and btrfs live on a disk image whose copy can be taken.
bool has_disk_image(FileSystemKind kind);

inline const std::vector<FileSystemKind> kDiskFileSystems = {
    FileSystemKind::kExt4, FileSystemKind::kXfs, FileSystemKind::kBtrfs};
inline const std::vector<FileSystemKind> kEveryFileSystem = {
    FileSystemKind::kExt4,  FileSystemKind::kXfs,     FileSystemKind::kBtrfs,
    FileSystemKind::kTmpfs, FileSystemKind::kOverlay, FileSystemKind::kBindfs};

// A mounted file system, unmounted when the object goes.
class Mount {
 public:
  Mount() = default;
  explicit Mount(std::filesystem::path target) : target_(std::move(target)) {}
  ~Mount();
  Mount(Mount&& other) noexcept : target_(std::exchange(other.target_, {})) {}
  Mount& operator=(Mount&& other) noexcept;
  Mount(const Mount&) = delete;
  Mount& operator=(const Mount&) = delete;

  const std::filesystem::path& path() const { return target_; }
  void unmount();

 private:
  std::filesystem::path target_;
};

// One file system of `kind`, made empty and mounted. When the machine cannot make it (not
// root, no loop devices, no FUSE, a tool missing), unavailable() says why and nothing is
// mounted: the test is then skipped with that message.
class MountedFileSystem {
 public:
  explicit MountedFileSystem(FileSystemKind kind);
  ~MountedFileSystem();
  MountedFileSystem(const MountedFileSystem&) = delete;
  MountedFileSystem& operator=(const MountedFileSystem&) = delete;

  FileSystemKind kind() const { return kind_; }
  const std::string& unavailable() const { return unavailable_; }
  // Where the tests write: the root of the mounted file system.
  const std::filesystem::path& root() const { return mounted_.path(); }

  // What was written so far becomes the state a run starts from: on a disk, it is written
  // out (syncfs); on overlayfs, it moves into the lower layer, as files that the run finds
  // there and that the file system must copy up to rename.
  void settle();
  // syncfs: everything written so far reaches the disk.
  void sync() const;
  // A copy of the disk image as it is this instant, which is what a power loss now would
  // leave, mounted read-only on a loop device of its own (mounting replays the journal).
  // Only for a kind with a disk image.
  Mount copy_of_the_disk();

 private:
  void make_disk();
  void make_tmpfs();
  void make_overlay();
  void mount_overlay();
  void make_bindfs();
  void stop_bindfs();

  FileSystemKind kind_;
  std::string unavailable_;
  TempDir workspace_;  // images, layers and mount points; removed after every unmount
  std::filesystem::path image_;
  int copies_ = 0;
  Mount base_;  // the tmpfs under the layers of overlayfs and the source of bindfs
  Mount mounted_;
  pid_t bindfs_ = -1;
};

// The files under `set_dir` (a directory of the mounted file system `on`) as the mounted
// copy shows them.
std::filesystem::path in_copy(const Mount& copy, const MountedFileSystem& on,
                              const std::filesystem::path& set_dir);

}  // namespace merivol::testing

#include "support/mounted_file_system.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "support/descriptor.h"
#include "support/host_tools.h"
#include "support/smb_server.h"
#include "support/ssh_server.h"

namespace merivol::testing {
namespace {

using namespace std::chrono_literals;

// Once per process: a mount namespace of its own, private, so that no mount of a test is seen
// outside it and every one goes when the process ends, however it ends.
void enter_own_mount_namespace() {
  static const std::string failure = []() -> std::string {
    if (::unshare(CLONE_NEWNS) != 0) return system_error("no mount namespace of its own (unshare)");
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      return system_error("cannot make the mounts private");
    }
    return "";
  }();
  if (!failure.empty()) throw Unavailable(failure);
}

// Mounts `image` through a free loop device, which detaches itself when the mount goes. The
// device is writable even for a read-only mount: mounting replays the journal onto it.
Mount mount_image(const std::filesystem::path& image, const std::filesystem::path& target,
                  const char* type, unsigned long flags, const std::string& options) {
  LoopDevice device = LoopDevice::attach(image, false);
  if (::mount(device.path().c_str(), target.c_str(), type, flags, options.c_str()) != 0) {
    throw std::runtime_error(system_error("mount " + image.filename().string() + " as " + type));
  }
  device.let_go();  // the mount holds it now
  return Mount(target, {}, std::move(device));
}

struct DiskFormat {
  const char* type;
  unsigned size_mib;
  const char* mkfs;
  const char* package;
  std::vector<std::string> mkfs_options;
  // How the test mounts it: the file system writes nothing on its own for minutes, so that
  // the disk holds only what the program had written (xfs has no such option).
  const char* options;
  // How a copy is mounted beside the mounted original.
  const char* copy_options;
};

const DiskFormat& format_of(FileSystemKind kind) {
  static const DiskFormat ext4{.type = "ext4",
                               .size_mib = 64,
                               .mkfs = "mkfs.ext4",
                               .package = "e2fsprogs",
                               .mkfs_options = {"-q", "-F"},
                               .options = "commit=300",
                               .copy_options = ""};
  static const DiskFormat xfs{.type = "xfs",
                              .size_mib = 320,
                              .mkfs = "mkfs.xfs",
                              .package = "xfsprogs",
                              .mkfs_options = {"-q", "-f"},
                              .options = "",
                              .copy_options = "nouuid"};
  static const DiskFormat btrfs{.type = "btrfs",
                                .size_mib = 256,
                                .mkfs = "mkfs.btrfs",
                                .package = "btrfs-progs",
                                .mkfs_options = {"-q", "-f"},
                                .options = "commit=300",
                                .copy_options = ""};
  switch (kind) {
    case FileSystemKind::kExt4:
      return ext4;
    case FileSystemKind::kXfs:
      return xfs;
    default:
      return btrfs;
  }
}

// The FUSE drivers of disk images: each kept in the foreground, so that it is a child of
// the test's own that ends with it.
struct FuseImage {
  const char* mkfs;
  const char* mkfs_package;
  std::vector<std::string> mkfs_options;
  const char* driver;
  const char* driver_package;
  bool on_loop_device;  // exfat-fuse takes a block device, not an image file
};

const FuseImage& fuse_image_of(FileSystemKind kind) {
  static const FuseImage fat32{.mkfs = "mkfs.vfat",
                               .mkfs_package = "dosfstools",
                               .mkfs_options = {"-F", "32"},
                               .driver = "fusefat",
                               .driver_package = "fusefat",
                               .on_loop_device = false};
  static const FuseImage exfat{.mkfs = "mkfs.exfat",
                               .mkfs_package = "exfatprogs",
                               .mkfs_options = {},
                               .driver = "mount.exfat-fuse",
                               .driver_package = "exfat-fuse",
                               .on_loop_device = true};
  static const FuseImage ntfs{.mkfs = "mkntfs",
                              .mkfs_package = "ntfs-3g",
                              .mkfs_options = {"-q", "-F", "-Q"},
                              .driver = "ntfs-3g",
                              .driver_package = "ntfs-3g",
                              .on_loop_device = false};
  switch (kind) {
    case FileSystemKind::kFat32:
      return fat32;
    case FileSystemKind::kExfat:
      return exfat;
    default:
      return ntfs;
  }
}

// How each driver is told to stay in the foreground: fusefat takes FUSE's -f and refuses to
// write unless told rw+; exfat-fuse stays with -d (which logs every call too); ntfs-3g with
// no_detach. fusefat hands zeros to a read of a file that another process opens for writing
// meanwhile (the program opens MERIVOL.CFG so, then reads it) unless the kernel keeps the
// file's cache while its size and time stay (auto_cache).
std::vector<std::string> driver_arguments(FileSystemKind kind, const std::string& source,
                                          const std::string& target, bool read_only,
                                          ShownModes shown_modes) {
  const std::string umask = shown_modes == ShownModes::kRootsOnly ? ",umask=022" : "";
  switch (kind) {
    case FileSystemKind::kFat32:
      return {"-f", "-o", read_only ? "ro,auto_cache" : "rw+,auto_cache", source, target};
    case FileSystemKind::kExfat:
      return {"-d", "-o", (read_only ? "ro" : "rw") + umask, source, target};
    default:
      return {"-o", (read_only ? "ro,no_detach" : "no_detach") + umask, source, target};
  }
}

bool is_fuse_image(FileSystemKind kind) {
  return kind == FileSystemKind::kFat32 || kind == FileSystemKind::kExfat ||
         kind == FileSystemKind::kNtfs;
}

dev_t device_of(const std::filesystem::path& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) throw std::runtime_error(system_error(path.string()));
  return status.st_dev;
}

constexpr long kFuseMagic = 0x65735546;

bool is_fuse_mount(const std::filesystem::path& path) {
  struct statfs status {};
  return ::statfs(path.c_str(), &status) == 0 && status.f_type == kFuseMagic;
}

void require_fuse() {
  if (::access("/dev/fuse", R_OK | W_OK) != 0) {
    throw Unavailable(system_error("no FUSE (/dev/fuse)"));
  }
}

// Starts a FUSE driver that stays in the foreground and waits until it has mounted `target`;
// `device` is the loop device it was given, held until then.
Mount mount_by_driver(const std::filesystem::path& driver_program,
                      std::vector<std::string> arguments, const std::filesystem::path& target,
                      BackgroundProcess::Options options, LoopDevice device = {}) {
  require_fuse();
  const std::string name = driver_program.filename().string();
  const std::filesystem::path log = options.log;
  BackgroundProcess driver(driver_program, std::move(arguments), options);
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!is_fuse_mount(target)) {
    if (!driver.running()) {
      throw Unavailable(name + " ended before it mounted (" + driver.ended_how() +
                        "):" + tail_of(log));
    }
    if (std::chrono::steady_clock::now() > deadline) {
      throw Unavailable(name + " did not mount within 10 s:" + tail_of(log));
    }
    std::this_thread::sleep_for(5ms);
  }
  device.let_go();  // the driver holds it now
  return Mount(target, std::move(driver), std::move(device));
}

// fsync of every directory and file under `root`.
void flush_every_entry(const std::filesystem::path& root) {
  const auto flush = [](const std::filesystem::path& path) {
    const Descriptor entry(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (entry.get() < 0 || ::fsync(entry.get()) != 0) {
      throw std::runtime_error(system_error("fsync " + path.string()));
    }
  };
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.is_directory() || entry.is_regular_file()) flush(entry.path());
  }
  flush(root);
}

}  // namespace

std::string_view name_of(FileSystemKind kind) {
  switch (kind) {
    case FileSystemKind::kExt4:
      return "ext4";
    case FileSystemKind::kXfs:
      return "xfs";
    case FileSystemKind::kBtrfs:
      return "btrfs";
    case FileSystemKind::kTmpfs:
      return "tmpfs";
    case FileSystemKind::kOverlay:
      return "overlayfs";
    case FileSystemKind::kBindfs:
      return "bindfs";
    case FileSystemKind::kFat32:
      return "fat32";
    case FileSystemKind::kExfat:
      return "exfat";
    case FileSystemKind::kNtfs:
      return "ntfs";
    case FileSystemKind::kSshfs:
      return "sshfs";
    case FileSystemKind::kSmb:
      return "smb";
    case FileSystemKind::kRcloneLocal:
      return "rclone";
    case FileSystemKind::kRcloneSftp:
      return "rclone_sftp";
  }
  return "?";
}

bool has_disk_image(FileSystemKind kind) {
  return kind == FileSystemKind::kExt4 || kind == FileSystemKind::kXfs ||
         kind == FileSystemKind::kBtrfs || is_fuse_image(kind);
}

Mount::~Mount() { unmount(); }

Mount& Mount::operator=(Mount&& other) noexcept {
  if (this != &other) {
    unmount();
    target_ = std::exchange(other.target_, {});
    driver_ = std::move(other.driver_);
    device_ = std::move(other.device_);
  }
  return *this;
}

void Mount::unmount() {
  if (!target_.empty()) {
    // A process that just ended may still hold the file system for a moment.
    for (int attempt = 0; attempt < 100; ++attempt) {
      if (::umount2(target_.c_str(), 0) == 0 || errno == EINVAL || errno == ENOENT) break;
      if (errno != EBUSY) break;
      std::this_thread::sleep_for(20ms);
    }
    ::umount2(target_.c_str(), MNT_DETACH);  // gone already, or let go once nothing holds it
    target_.clear();
  }
  // A FUSE driver ends by itself once its file system is unmounted.
  driver_.wait_for_end(5s);
  device_.detach();
}

MountedFileSystem::MountedFileSystem(FileSystemKind kind, ShownModes shown_modes)
    : kind_(kind), shown_modes_(shown_modes) {
  try {
    if (::geteuid() != 0) throw Unavailable("needs root to mount file systems");
    enter_own_mount_namespace();
    switch (kind) {
      case FileSystemKind::kExt4:
      case FileSystemKind::kXfs:
      case FileSystemKind::kBtrfs:
        make_disk();
        break;
      case FileSystemKind::kTmpfs:
        make_tmpfs();
        break;
      case FileSystemKind::kOverlay:
        make_overlay();
        break;
      case FileSystemKind::kBindfs:
        make_bindfs();
        break;
      case FileSystemKind::kFat32:
      case FileSystemKind::kExfat:
      case FileSystemKind::kNtfs:
        make_fuse_image();
        break;
      case FileSystemKind::kSshfs:
        make_sshfs();
        break;
      case FileSystemKind::kSmb:
        make_smb();
        break;
      case FileSystemKind::kRcloneLocal:
      case FileSystemKind::kRcloneSftp:
        make_rclone();
        break;
    }
    if (root_.empty()) root_ = mounted_.path();
  } catch (const std::exception& failure) {
    unavailable_ = std::string(name_of(kind)) + ": " + failure.what();
    stop_everything();
  }
}

MountedFileSystem::~MountedFileSystem() { stop_everything(); }

// The file system first, then the server it reaches and the directory that server serves.
void MountedFileSystem::stop_everything() {
  other_mount_.unmount();
  mounted_.unmount();
  ssh_server_.reset();
  smb_server_.reset();
  base_.unmount();
}

void MountedFileSystem::make_disk() {
  const DiskFormat& format = format_of(kind_);
  const std::filesystem::path make = tool(format.mkfs, format.package);
  image_ = workspace_ / "disk.img";
  write_file(image_, "");
  std::filesystem::resize_file(image_, std::uintmax_t{format.size_mib} << 20);
  std::vector<std::string> arguments = format.mkfs_options;
  arguments.push_back(image_.string());
  run_tool(make, arguments);
  const std::filesystem::path target = workspace_ / "mnt";
  std::filesystem::create_directory(target);
  mounted_ = mount_image(image_, target, format.type, 0, format.options);
}

void MountedFileSystem::make_tmpfs() {
  const std::filesystem::path target = workspace_ / "mnt";
  std::filesystem::create_directory(target);
  if (::mount("merivol-test", target.c_str(), "tmpfs", 0, "size=16m,mode=0755") != 0) {
    throw Unavailable(system_error("mount tmpfs"));
  }
  mounted_ = Mount(target);
}

// A tmpfs of the test's own under a FUSE file system or a server, so that the files there
// are in this mount namespace alone.
void MountedFileSystem::mount_tmpfs_base(const char* name) {
  const std::filesystem::path base = workspace_ / name;
  std::filesystem::create_directory(base);
  if (::mount("merivol-test", base.c_str(), "tmpfs", 0, "size=16m,mode=0755") != 0) {
    throw Unavailable(system_error(std::string("mount tmpfs for ") + name));
  }
  base_ = Mount(base);
}

void MountedFileSystem::make_overlay() {
  mount_tmpfs_base("layers");
  const std::filesystem::path base = base_.path();
  for (const char* layer : {"lower", "upper", "work"}) {
    std::filesystem::create_directory(base / layer);
  }
  std::filesystem::create_directory(workspace_ / "mnt");
  mount_overlay();
}

void MountedFileSystem::mount_overlay() {
  const std::filesystem::path base = base_.path();
  const std::string options = "lowerdir=" + (base / "lower").string() +
                              ",upperdir=" + (base / "upper").string() +
                              ",workdir=" + (base / "work").string();
  const std::filesystem::path target = workspace_ / "mnt";
  if (::mount("overlay", target.c_str(), "overlay", 0, options.c_str()) != 0) {
    throw Unavailable(system_error("mount overlayfs"));
  }
  mounted_ = Mount(target);
}

void MountedFileSystem::make_bindfs() {
  const std::filesystem::path program = tool("bindfs", "bindfs");
  mount_tmpfs_base("source");
  const std::filesystem::path target = workspace_ / "mnt";
  std::filesystem::create_directory(target);
  mounted_ = mount_by_driver(program, {"-f", base_.path().string(), target.string()}, target,
                             {.log = workspace_ / "bindfs.log"});
}

void MountedFileSystem::make_fuse_image() {
  const FuseImage& format = fuse_image_of(kind_);
  const std::filesystem::path make = tool(format.mkfs, format.mkfs_package);
  tool(format.driver, format.driver_package);
  image_ = workspace_ / "disk.img";
  write_file(image_, "");
  std::filesystem::resize_file(image_, std::uintmax_t{64} << 20);
  std::vector<std::string> arguments = format.mkfs_options;
  arguments.push_back(image_.string());
  run_tool(make, arguments);
  const std::filesystem::path target = workspace_ / "mnt";
  std::filesystem::create_directory(target);
  mounted_ = mount_fuse_image(image_, target, false);
}

Mount MountedFileSystem::mount_fuse_image(const std::filesystem::path& image,
                                          const std::filesystem::path& target,
                                          bool read_only) const {
  const FuseImage& format = fuse_image_of(kind_);
  const std::filesystem::path log = target.string() + ".log";
  LoopDevice device;
  if (format.on_loop_device) device = LoopDevice::attach(image, read_only);
  const std::string source = format.on_loop_device ? device.path() : image.string();
  return mount_by_driver(tool(format.driver, format.driver_package),
                         driver_arguments(kind_, source, target.string(), read_only, shown_modes_),
                         target, {.log = log}, std::move(device));
}

void MountedFileSystem::make_sshfs() {
  mount_tmpfs_base("served");
  const std::filesystem::path server_dir = workspace_ / "ssh";
  std::filesystem::create_directory(server_dir);
  ssh_server_ = std::make_unique<SshServer>(server_dir);
  mounted_ = mount_sshfs("mnt");
}

// sshfs with its own defaults (its caches on), as a user mounts it.
Mount MountedFileSystem::mount_sshfs(const std::string& name) const {
  const std::filesystem::path sshfs = tool("sshfs", "sshfs");
  const std::filesystem::path target = workspace_ / name;
  std::filesystem::create_directory(target);
  // The server's key alone is known: on a port that another test took meanwhile the login
  // fails rather than reach that test's server.
  const std::string ssh_options =
      "IdentityFile=" + ssh_server_->client_key().string() +
      ",UserKnownHostsFile=" + ssh_server_->known_hosts().string() +
      ",GlobalKnownHostsFile=/dev/null,StrictHostKeyChecking=yes,BatchMode=yes";
  return mount_by_driver(sshfs,
                         {"-f", "-F", "/dev/null", "-p", std::to_string(ssh_server_->port()), "-o",
                          ssh_options, "root@127.0.0.1:" + base_.path().string(), target.string()},
                         target, {.log = workspace_ / (name + "-sshfs.log")});
}

void MountedFileSystem::make_smb() {
  mount_tmpfs_base("served");
  const std::filesystem::path server_dir = workspace_ / "smb-server";
  std::filesystem::create_directory(server_dir);
  smb_server_ = std::make_unique<SmbServer>(server_dir, base_.path());
  mounted_ = mount_smbnetfs("mnt", root_);
}

// One smbnetfs mount of the server's share, with a client configuration of its own; `share`
// is where the share appears in it.
Mount MountedFileSystem::mount_smbnetfs(const std::string& name,
                                        std::filesystem::path& share) const {
  const std::filesystem::path smbnetfs = tool("smbnetfs", "smbnetfs");
  // smbnetfs reads its configuration and libsmbclient's from ~/.smb of the HOME it is given.
  // It names a server by its host in the first level of the tree and takes "host:port".
  const std::filesystem::path home = workspace_ / (name + "-smb-client");
  std::filesystem::create_directories(home / ".smb");
  const std::string host = "127.0.0.1:" + std::to_string(smb_server_->port());
  write_file(home / ".smb" / "smb.conf", "[global]\n  client min protocol = SMB2\n");
  write_file(home / ".smb" / "smbnetfs.conf",
             "smb_query_browsers false\nauth \"guest\" \"\"\nhost " + host + " visible=true\n");
  // It refuses a configuration with passwords that others may read.
  std::filesystem::permissions(
      home / ".smb" / "smbnetfs.conf",
      std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  const std::filesystem::path target = workspace_ / name;
  std::filesystem::create_directory(target);
  const std::filesystem::path log = workspace_ / (name + "-smbnetfs.log");
  std::vector<std::string> arguments = {"-f", target.string()};
  if (shown_modes_ == ShownModes::kRootsOnly)
    arguments.insert(arguments.end(), {"-o", "umask=022"});
  Mount mounted = mount_by_driver(
      smbnetfs, arguments, target,
      {.log = log, .environment = {{"HOME", home.string()}}, .own_process_group = true});
  // The share appears once smbnetfs has logged in to it.
  share = target / host / SmbServer::kShare;
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  std::error_code error;
  while (!std::filesystem::is_directory(share, error)) {
    if (std::chrono::steady_clock::now() > deadline) {
      throw Unavailable("smbnetfs did not show the share within 10 s:" + tail_of(log));
    }
    std::this_thread::sleep_for(20ms);
  }
  return mounted;
}

// rclone mount, in the foreground, of a local remote (a directory of the test's own) or of an
// sftp remote on the test's own sshd, with rclone's defaults (no cache of file contents) and a
// configuration file of its own, so that nothing of the machine's is read or written.
void MountedFileSystem::make_rclone() {
  const std::filesystem::path rclone = tool("rclone", "rclone");
  mount_tmpfs_base("served");
  std::string remote = ":local:" + base_.path().string();
  if (kind_ == FileSystemKind::kRcloneSftp) {
    const std::filesystem::path server_dir = workspace_ / "ssh";
    std::filesystem::create_directory(server_dir);
    ssh_server_ = std::make_unique<SshServer>(server_dir);
    remote = ":sftp,host=127.0.0.1,port=" + std::to_string(ssh_server_->port()) +
             ",user=root,key_file=" + ssh_server_->client_key().string() +
             ",known_hosts_file=" + ssh_server_->known_hosts().string() + ":" +
             base_.path().string();
  }
  const std::filesystem::path config = workspace_ / "rclone.conf";
  write_file(config, "");
  const std::filesystem::path target = workspace_ / "mnt";
  std::filesystem::create_directory(target);
  mounted_ =
      mount_by_driver(rclone, {"mount", "--config", config.string(), remote, target.string()},
                      target, {.log = workspace_ / "rclone.log"});
}

const std::filesystem::path& MountedFileSystem::other_view() {
  if (!other_root_.empty()) return other_root_;
  switch (kind_) {
    case FileSystemKind::kSmb:
      other_mount_ = mount_smbnetfs("other", other_root_);
      break;
    case FileSystemKind::kSshfs:
      other_mount_ = mount_sshfs("other");
      other_root_ = other_mount_.path();
      break;
    case FileSystemKind::kBindfs:
      other_root_ = base_.path();
      break;
    default:
      throw std::logic_error("no other view of " + std::string(name_of(kind_)));
  }
  return other_root_;
}

void MountedFileSystem::settle() {
  if (is_fuse_image(kind_)) {
    const std::filesystem::path target = mounted_.path();
    mounted_.unmount();
    mounted_ = mount_fuse_image(image_, target, false);
    return;
  }
  if (has_disk_image(kind_)) sync();
  if (kind_ != FileSystemKind::kOverlay) return;
  mounted_.unmount();
  const std::filesystem::path base = base_.path();
  for (const auto& entry : std::filesystem::directory_iterator(base / "upper")) {
    std::filesystem::rename(entry.path(), base / "lower" / entry.path().filename());
  }
  std::filesystem::remove_all(base / "work");
  std::filesystem::create_directory(base / "work");
  mount_overlay();
}

void MountedFileSystem::sync() const {
  if (is_fuse_image(kind_)) flush_every_entry(root());
  const Descriptor root_directory(::open(root().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (root_directory.get() < 0 || ::syncfs(root_directory.get()) != 0) {
    throw std::runtime_error(system_error("syncfs " + root().string()));
  }
}

Mount MountedFileSystem::copy_of_the_disk() {
  if (!has_disk_image(kind_)) throw std::logic_error("no disk image to copy");
  const std::string name = "copy" + std::to_string(++copies_);
  const std::filesystem::path copy = workspace_ / (name + ".img");
  run_tool(tool("cp", "coreutils"), {"--sparse=always", image_.string(), copy.string()});
  const std::filesystem::path target = workspace_ / name;
  std::filesystem::create_directory(target);
  Mount mounted;
  if (is_fuse_image(kind_)) {
    mounted = mount_fuse_image(copy, target, true);
  } else {
    const DiskFormat& format = format_of(kind_);
    mounted = mount_image(copy, target, format.type, MS_RDONLY, format.copy_options);
  }
  // A kernel that cannot tell a copy of a mounted btrfs from the original mounts the
  // original again, and the copy would prove nothing.
  if (device_of(target) == device_of(root())) {
    throw std::runtime_error("the copy was mounted as the original file system itself");
  }
  return mounted;
}

std::filesystem::path in_copy(const Mount& copy, const MountedFileSystem& on,
                              const std::filesystem::path& set_dir) {
  return copy.path() / set_dir.lexically_relative(on.root());
}

}  // namespace merivol::testing

#include "support/mounted_file_system.h"

#include <fcntl.h>
#include <linux/loop.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "support/run_program.h"

namespace merivol::testing {
namespace {

using namespace std::chrono_literals;

// Why a file system cannot be had on this machine; the test is skipped with the message.
struct Unavailable : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::string system_error(std::string_view what) {
  return std::string(what) + ": " + std::strerror(errno);
}

std::filesystem::path tool(std::string_view name, std::string_view package) {
  for (const char* dir : {"/usr/sbin", "/sbin", "/usr/bin", "/bin"}) {
    const std::filesystem::path candidate = std::filesystem::path(dir) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  throw Unavailable(std::string(name) + " is not installed (Debian package " +
                    std::string(package) + ", see tests/debian-packages)");
}

// Runs a tool to its end; a failure is thrown with what the tool said.
void run_tool(const std::filesystem::path& program, std::vector<std::string> arguments) {
  ChildCommand command;
  command.program = program;
  command.arguments = std::move(arguments);
  const ProgramRun run = run_without_terminal(command);
  if (!run.exit.exited || run.exit.code != 0) {
    throw std::runtime_error(program.filename().string() + " failed (" + describe(run.exit) +
                             "): " + run.standard_error);
  }
}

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

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Mounts `image` through a free loop device that detaches itself when the mount goes.
void mount_image(const std::filesystem::path& image, const std::filesystem::path& target,
                 const char* type, unsigned long flags, const std::string& options) {
  const Descriptor control(::open("/dev/loop-control", O_RDWR | O_CLOEXEC));
  if (control.get() < 0) throw Unavailable(system_error("no loop devices (/dev/loop-control)"));
  const Descriptor backing(::open(image.c_str(), O_RDWR | O_CLOEXEC));
  if (backing.get() < 0) throw std::runtime_error(system_error("open " + image.string()));
  // Another process may take the free device between the question and the configuration.
  for (int attempt = 0; attempt < 50; ++attempt) {
    const int number = ::ioctl(control.get(), LOOP_CTL_GET_FREE);
    if (number < 0) throw Unavailable(system_error("no free loop device"));
    const std::string device = "/dev/loop" + std::to_string(number);
    const Descriptor loop(::open(device.c_str(), O_RDWR | O_CLOEXEC));
    if (loop.get() < 0) {
      if (errno == ENOENT) throw Unavailable(device + " did not appear (no device nodes)");
      continue;
    }
    loop_config config{};
    config.fd = static_cast<__u32>(backing.get());
    config.info.lo_flags = LO_FLAGS_AUTOCLEAR;
    if (::ioctl(loop.get(), LOOP_CONFIGURE, &config) != 0) {
      if (errno == EBUSY) continue;
      throw Unavailable(system_error("cannot set up " + device));
    }
    // The open descriptor keeps the device until the mount holds it.
    if (::mount(device.c_str(), target.c_str(), type, flags, options.c_str()) != 0) {
      throw std::runtime_error(system_error("mount " + image.filename().string() + " as " + type));
    }
    return;
  }
  throw Unavailable("every free loop device was taken by others meanwhile");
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
  }
  return "?";
}

bool has_disk_image(FileSystemKind kind) {
  return kind == FileSystemKind::kExt4 || kind == FileSystemKind::kXfs ||
         kind == FileSystemKind::kBtrfs;
}

Mount::~Mount() { unmount(); }

Mount& Mount::operator=(Mount&& other) noexcept {
  unmount();
  target_ = std::exchange(other.target_, {});
  return *this;
}

void Mount::unmount() {
  if (target_.empty()) return;
  // A process that just ended may still hold the file system for a moment.
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (::umount2(target_.c_str(), 0) == 0 || errno == EINVAL || errno == ENOENT) break;
    if (errno != EBUSY) break;
    std::this_thread::sleep_for(20ms);
  }
  ::umount2(target_.c_str(), MNT_DETACH);  // gone already, or let go once nothing holds it
  target_.clear();
}

MountedFileSystem::MountedFileSystem(FileSystemKind kind) : kind_(kind) {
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
    }
  } catch (const std::exception& failure) {
    unavailable_ = std::string(name_of(kind)) + ": " + failure.what();
    mounted_.unmount();
    stop_bindfs();
    base_.unmount();
  }
}

MountedFileSystem::~MountedFileSystem() {
  mounted_.unmount();
  stop_bindfs();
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
  mount_image(image_, target, format.type, 0, format.options);
  mounted_ = Mount(target);
}

void MountedFileSystem::make_tmpfs() {
  const std::filesystem::path target = workspace_ / "mnt";
  std::filesystem::create_directory(target);
  if (::mount("merivol-test", target.c_str(), "tmpfs", 0, "size=16m,mode=0755") != 0) {
    throw Unavailable(system_error("mount tmpfs"));
  }
  mounted_ = Mount(target);
}

void MountedFileSystem::make_overlay() {
  const std::filesystem::path base = workspace_ / "layers";
  std::filesystem::create_directory(base);
  if (::mount("merivol-test", base.c_str(), "tmpfs", 0, "size=16m,mode=0755") != 0) {
    throw Unavailable(system_error("mount tmpfs for the layers"));
  }
  base_ = Mount(base);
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
  if (::access("/dev/fuse", R_OK | W_OK) != 0) {
    throw Unavailable(system_error("no FUSE (/dev/fuse)"));
  }
  const std::filesystem::path base = workspace_ / "source";
  std::filesystem::create_directory(base);
  if (::mount("merivol-test", base.c_str(), "tmpfs", 0, "size=16m,mode=0755") != 0) {
    throw Unavailable(system_error("mount tmpfs for the source"));
  }
  base_ = Mount(base);
  const std::filesystem::path target = workspace_ / "mnt";
  std::filesystem::create_directory(target);

  // In the foreground, as a child that ends with this process however it ends.
  const std::string program_text = program.string();
  const std::string source_text = base.string();
  const std::string target_text = target.string();
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error(system_error("fork"));
  if (pid == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) ::_exit(127);
    const int nothing = ::open("/dev/null", O_RDWR);
    ::dup2(nothing, STDIN_FILENO);
    ::dup2(nothing, STDOUT_FILENO);
    ::execl(program_text.c_str(), program_text.c_str(), "-f", source_text.c_str(),
            target_text.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  bindfs_ = pid;
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!is_fuse_mount(target)) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      bindfs_ = -1;
      throw Unavailable("bindfs ended before it mounted (status " + std::to_string(status) + ")");
    }
    if (std::chrono::steady_clock::now() > deadline) throw Unavailable("bindfs did not mount");
    std::this_thread::sleep_for(5ms);
  }
  mounted_ = Mount(target);
}

void MountedFileSystem::stop_bindfs() {
  if (bindfs_ < 0) return;
  // It ends by itself once its file system is unmounted.
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  int status = 0;
  while (::waitpid(bindfs_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(bindfs_, SIGKILL);
      ::waitpid(bindfs_, &status, 0);
      break;
    }
    std::this_thread::sleep_for(5ms);
  }
  bindfs_ = -1;
}

void MountedFileSystem::settle() {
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
  const DiskFormat& format = format_of(kind_);
  mount_image(copy, target, format.type, MS_RDONLY, format.copy_options);
  Mount mounted(target);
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

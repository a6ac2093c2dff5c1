/*
 * Binds a disk image to a free loop device and later sees to its release. attach() asks the kernel
 * for a free number, opens that device and configures it, starting over when another process got
 * there first. The object then keeps the device open and remembers the image's device and inode
 * numbers. Loop numbers are reused, so detach() checks those against what the kernel reports
 * before it clears the device.
 */
#include "support/loop_device.h"

#include <fcntl.h>
#include <linux/loop.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <utility>

#include "support/descriptor.h"
#include "support/host_tools.h"

namespace merivol::testing {
namespace {

using namespace std::chrono_literals;

}  // namespace

LoopDevice LoopDevice::attach(const std::filesystem::path& image, bool read_only) {
  const Descriptor control(::open("/dev/loop-control", O_RDWR | O_CLOEXEC));
  if (control.get() < 0) throw Unavailable(system_error("no loop devices (/dev/loop-control)"));
  const Descriptor backing(::open(image.c_str(), (read_only ? O_RDONLY : O_RDWR) | O_CLOEXEC));
  struct stat status {};
  if (backing.get() < 0 || ::fstat(backing.get(), &status) != 0) {
    throw std::runtime_error(system_error("open " + image.string()));
  }
  // Another process may take the free device between the question and the configuration.
  for (int attempt = 0; attempt < 50; ++attempt) {
    const int number = ::ioctl(control.get(), LOOP_CTL_GET_FREE);
    if (number < 0) throw Unavailable(system_error("no free loop device"));
    const std::string device = "/dev/loop" + std::to_string(number);
    Descriptor loop(::open(device.c_str(), (read_only ? O_RDONLY : O_RDWR) | O_CLOEXEC));
    if (loop.get() < 0) {
      // Without a device node another try would fail the same way, so this ends the search.
      if (errno == ENOENT) throw Unavailable(device + " did not appear (no device nodes)");
      continue;
    }
    loop_config config{};
    // The kernel takes its own reference to the image, so `backing` can close when attach()
    // returns.
    config.fd = static_cast<__u32>(backing.get());
    config.info.lo_flags = LO_FLAGS_AUTOCLEAR | (read_only ? LO_FLAGS_READ_ONLY : 0);
    if (::ioctl(loop.get(), LOOP_CONFIGURE, &config) != 0) {
      // Another process configured this device first; the next round asks for a new number.
      if (errno == EBUSY) continue;
      throw Unavailable(system_error("cannot set up " + device));
    }
    LoopDevice attached;
    attached.path_ = device;
    // The descriptor must outlive this function: with autoclear set, closing the last one would
    // detach the device at once.
    attached.fd_ = loop.release();
    attached.image_device_ = status.st_dev;
    attached.image_inode_ = status.st_ino;
    return attached;
  }
  throw Unavailable("every free loop device was taken by others meanwhile");
}

// The emptied path makes detach() on the moved-from object return at once, so its destructor
// leaves the device to the new owner.
LoopDevice::LoopDevice(LoopDevice&& other) noexcept
    : path_(std::exchange(other.path_, {})),
      fd_(std::exchange(other.fd_, -1)),
      image_device_(other.image_device_),
      image_inode_(other.image_inode_) {}

LoopDevice& LoopDevice::operator=(LoopDevice&& other) noexcept {
  if (this != &other) {
    // The device held so far goes first, as its path and descriptor are overwritten next.
    detach();
    path_ = std::exchange(other.path_, {});
    fd_ = std::exchange(other.fd_, -1);
    image_device_ = other.image_device_;
    image_inode_ = other.image_inode_;
  }
  return *this;
}

void LoopDevice::let_go() {
  // Setting fd_ to -1 makes a second call do nothing.
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

bool LoopDevice::still_serves_the_image() const {
  // Opened anew by path, because detach() has already closed fd_ when it asks.
  const Descriptor loop(::open(path_.c_str(), O_RDONLY | O_CLOEXEC));
  loop_info64 info{};
  // The status query fails on a device with no image bound, which counts as no longer serving it.
  if (loop.get() < 0 || ::ioctl(loop.get(), LOOP_GET_STATUS64, &info) != 0) return false;
  return info.lo_device == image_device_ && info.lo_inode == image_inode_;
}

void LoopDevice::detach() {
  if (path_.empty()) return;
  let_go();
  // At most 100 rounds of 20 ms, about two seconds, and none if the device is already gone.
  for (int attempt = 0; attempt < 100 && still_serves_the_image(); ++attempt) {
    const Descriptor loop(::open(path_.c_str(), O_RDONLY | O_CLOEXEC));
    // While another still holds it this only marks it to go with the last close.
    if (loop.get() >= 0) ::ioctl(loop.get(), LOOP_CLR_FD, 0);
    std::this_thread::sleep_for(20ms);
  }
  // Cleared even when the rounds ran out, so the destructor does not wait again.
  path_.clear();
}

}  // namespace merivol::testing

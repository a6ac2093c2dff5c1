#pragma once

// A loop device that the test sets up on a disk image. It is set up to detach itself once
// nothing holds it open (the mount, the FUSE driver, this object), so that even a test that
// dies leaves none behind.

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace merivol::testing {

class LoopDevice {
 public:
  LoopDevice() = default;
  // A free loop device on `image`; Unavailable when the machine has none to give.
  static LoopDevice attach(const std::filesystem::path& image, bool read_only);
  ~LoopDevice() { detach(); }
  LoopDevice(LoopDevice&& other) noexcept;
  LoopDevice& operator=(LoopDevice&& other) noexcept;
  LoopDevice(const LoopDevice&) = delete;
  LoopDevice& operator=(const LoopDevice&) = delete;

  const std::string& path() const { return path_; }

  // Closes this object's hold: the device stays as long as a mount or a driver has it open.
  void let_go();
  // Lets go, then waits a moment for whoever still holds the device to let go of it too (a
  // FUSE driver does so a moment after its unmount) and detaches it if it still serves the
  // image then. A device that serves another image by now was detached and taken by another
  // test: it is left alone.
  void detach();

 private:
  bool still_serves_the_image() const;

  std::string path_;
  int fd_ = -1;
  dev_t image_device_ = 0;
  ino_t image_inode_ = 0;
};

}  // namespace merivol::testing

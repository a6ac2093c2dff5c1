#pragma once

// A setting of the machine changed for the length of a test and put back when the object
// goes, also when the test fails: a sysctl under /proc/sys, a line of /etc/fuse.conf, the mode
// of a device. Only root can change them; unavailable() then says why, and nothing changed.
// Tests that change the same setting take turns (a lock file of each setting's own, held for
// the object's life), so that each finds and puts back what the machine had.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

namespace merivol::testing {

class SystemSetting {
 public:
  // `file` holds `contents` until the object goes, then what it held before (or, when it did
  // not exist, nothing again).
  SystemSetting(std::filesystem::path file, const std::string& contents);
  // `file` has the permission bits `mode` until the object goes.
  SystemSetting(std::filesystem::path file, mode_t mode);
  ~SystemSetting();
  SystemSetting(const SystemSetting&) = delete;
  SystemSetting& operator=(const SystemSetting&) = delete;

  const std::string& unavailable() const { return unavailable_; }

 private:
  void take_turn();

  std::filesystem::path file_;
  int turn_ = -1;  // the lock file's descriptor
  std::optional<std::string> old_contents_;
  std::optional<mode_t> old_mode_;
  bool existed_ = true;
  bool changed_ = false;
  std::string unavailable_;
};

// What `path` holds; empty when it cannot be read.
std::string read_file_or_empty(const std::filesystem::path& path);

}  // namespace merivol::testing

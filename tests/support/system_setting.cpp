/*
 * Swaps a file's contents or permission bits and undoes that in the destructor. Each constructor,
 * when run as root, asks for the file's lock, records the old state, makes the change and sets
 * changed_ last. The destructor restores from that record and only then closes the lock.
 */
#include "support/system_setting.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace merivol::testing {
namespace {

bool write_whole(const std::filesystem::path& file, const std::string& contents) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << contents;
  // Closing flushes the buffer, so a write the kernel refuses, such as a bad value under
  // /proc/sys, shows in the stream state tested next.
  out.close();
  return static_cast<bool>(out);
}

}  // namespace

void SystemSetting::take_turn() {
  std::string name = file_.string();
  // Flattens the path into one file name: /etc/fuse.conf locks
  // /tmp/merivol-test-setting_etc_fuse.conf.lock.
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  const std::string lock = "/tmp/merivol-test-setting" + name + ".lock";
  turn_ = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (turn_ >= 0) ::flock(turn_, LOCK_EX);
}

std::string read_file_or_empty(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

SystemSetting::SystemSetting(std::filesystem::path file, const std::string& contents)
    : file_(std::move(file)) {
  if (::geteuid() != 0) {
    unavailable_ = "needs root to change " + file_.string();
    return;
  }
  take_turn();
  existed_ = std::filesystem::exists(file_);
  if (existed_) old_contents_ = read_file_or_empty(file_);
  if (!write_whole(file_, contents)) {
    unavailable_ = "cannot write " + file_.string();
    return;
  }
  changed_ = true;
}

SystemSetting::SystemSetting(std::filesystem::path file, mode_t mode) : file_(std::move(file)) {
  if (::geteuid() == 0) take_turn();
  struct stat status {};
  if (::geteuid() != 0 || ::stat(file_.c_str(), &status) != 0 ||
      ::chmod(file_.c_str(), mode) != 0) {
    unavailable_ = "cannot change the mode of " + file_.string();
    return;
  }
  // Drops the file type bits: 0100644 becomes 0644.
  old_mode_ = status.st_mode & 07777;
  changed_ = true;
}

SystemSetting::~SystemSetting() {
  if (changed_) {
    // Only the mode constructor fills old_mode_, so it tells which change to undo.
    if (old_mode_) {
      ::chmod(file_.c_str(), *old_mode_);
    } else if (!existed_) {
      std::filesystem::remove(file_);
    } else if (old_contents_) {
      write_whole(file_, *old_contents_);
    }
  }
  // Closing it ends the turn.
  if (turn_ >= 0) ::close(turn_);
}

}  // namespace merivol::testing

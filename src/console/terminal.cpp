#include "console/terminal.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace merivol {
namespace {

constexpr int kDefaultRows = 25;
constexpr int kDefaultColumns = 80;

}  // namespace

void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

std::unique_ptr<Terminal> Terminal::open_controlling() {
  const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  return std::unique_ptr<Terminal>(new Terminal(fd));
}

Terminal::~Terminal() {
  restore_settings();
  ::close(fd_);
}

Terminal::Size Terminal::size() const {
  winsize window{};
  if (::ioctl(fd_, TIOCGWINSZ, &window) != 0) window = {};
  return {window.ws_row != 0 ? window.ws_row : kDefaultRows,
          window.ws_col != 0 ? window.ws_col : kDefaultColumns};
}

// The settings are read and set with the terminal driver's own requests: the C library's
// tcsetattr reads them back before and after every set, two calls more each time. The
// driver fills the leading part of the larger termios of the C library and takes back the
// same part, so what it is given back is what it reported.
void Terminal::hold_echo() {
  if (settings_changed_ || ::ioctl(fd_, TCGETS, &saved_) != 0) return;
  termios quiet = saved_;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ECHOCTL);
  // Without NOFLSH the line discipline would drop queued output and typed keys on ^C;
  // the break is acted on, and typeahead discarded, only by the next line of output.
  quiet.c_lflag |= NOFLSH;
  // TCSETS takes effect at once: TCSETSF would throw away what the user has typed ahead.
  if (::ioctl(fd_, TCSETS, &quiet) == 0) settings_changed_ = true;
}

void Terminal::restore_settings() {
  if (!settings_changed_) return;
  ::ioctl(fd_, TCSETS, &saved_);
  settings_changed_ = false;
}

void Terminal::discard_typeahead() { ::tcflush(fd_, TCIFLUSH); }

}  // namespace merivol

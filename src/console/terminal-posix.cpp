#include "console/terminal-posix.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace merivol {
namespace {

constexpr int kDefaultRows = 25;
constexpr int kDefaultColumns = 80;

// Whether `fd`, inherited from whoever started us, is our controlling terminal and takes the
// screen as a descriptor of our own would: the terminal of our session (TIOCGSID refuses any
// other terminal), not the master side of a pseudo-terminal, whose writes would become the
// terminal's input (TIOCGPTN answers only there), open for writing, and blocking.
bool is_usable_controlling_terminal(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY || (flags & O_NONBLOCK) != 0) return false;
  pid_t session = 0;
  if (::ioctl(fd, TIOCGSID, &session) != 0) return false;
  unsigned int pty_number = 0;
  return ::ioctl(fd, TIOCGPTN, &pty_number) != 0;
}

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
  // Nearly always a standard stream is the terminal already; opening and closing /dev/tty
  // are the costliest calls of a run after the renames.
  for (const int fd : {STDOUT_FILENO, STDERR_FILENO, STDIN_FILENO}) {
    if (is_usable_controlling_terminal(fd)) {
      return std::unique_ptr<Terminal>(new Terminal(fd, /*owned=*/false));
    }
  }
  const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  return std::unique_ptr<Terminal>(new Terminal(fd, /*owned=*/true));
}

Terminal::~Terminal() {
  restore_settings();
  if (owned_) ::close(fd_);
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

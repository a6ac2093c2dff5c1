#include "console/terminal-posix.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include "console/terminal_requests-posix.h"

namespace merivol {
namespace {

constexpr int kDefaultRows = 25;
constexpr int kDefaultColumns = 80;

// The foreground process group of `fd`, when `fd`, inherited from whoever started us, is our
// controlling terminal and takes the screen as a descriptor of our own would: the terminal of
// our session (tcgetpgrp refuses any other terminal), not the master side of a
// pseudo-terminal, whose writes would become the terminal's input, open for writing, and
// blocking.
std::optional<pid_t> foreground_group_of_usable_terminal(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY || (flags & O_NONBLOCK) != 0) {
    return std::nullopt;
  }
  const pid_t foreground_group = ::tcgetpgrp(fd);
  if (foreground_group < 0) return std::nullopt;
  if (is_pseudo_terminal_master(fd)) return std::nullopt;
  return foreground_group;
}

// Our settings for the run: typed keys and the ^C of the break key are not echoed over the
// screen. Without NOFLSH the line discipline would drop queued output and typed keys on ^C;
// the break is acted on, and typeahead discarded, only by the next line of output.
termios held_echo(termios settings) {
  settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ECHOCTL);
  settings.c_lflag |= NOFLSH;
  return settings;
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

bool in_foreground_of(int fd) {
  const pid_t foreground_group = ::tcgetpgrp(fd);
  return foreground_group >= 0 && foreground_group == ::getpgrp();
}

void never_stop_for_background_output() {
  // Ignored, SIGTTOU is not sent, and the terminal takes the output (and would take
  // settings, which a background run never changes).
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGTTOU, &ignore, nullptr);
}

std::unique_ptr<Terminal> Terminal::open_controlling() {
  // Nearly always a standard stream is the terminal already; opening and closing /dev/tty
  // are the costliest calls of a run after the renames.
  for (const int fd : {STDOUT_FILENO, STDERR_FILENO, STDIN_FILENO}) {
    if (const auto foreground_group = foreground_group_of_usable_terminal(fd)) {
      return std::unique_ptr<Terminal>(new Terminal(fd, /*owned=*/false, *foreground_group));
    }
  }
  const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  const pid_t foreground_group = ::tcgetpgrp(fd);
  return std::unique_ptr<Terminal>(
      new Terminal(fd, /*owned=*/true, foreground_group >= 0 ? foreground_group : 0));
}

Terminal::~Terminal() {
  // First, so that no stop takes the terminal again after the settings are given back.
  stop_.stop_watching();
  if (!stop_.given_up()) restore_settings();
  if (owned_) ::close(fd_);
}

Terminal::Size Terminal::size() const {
  winsize window{};
  if (::ioctl(fd_, TIOCGWINSZ, &window) != 0) window = {};
  return {window.ws_row != 0 ? window.ws_row : kDefaultRows,
          window.ws_col != 0 ? window.ws_col : kDefaultColumns};
}

bool Terminal::in_foreground() const { return foreground_group_ == ::getpgrp(); }

void Terminal::take() {
  termios users{};
  if (settings_changed_ || !read_terminal_settings(fd_, users)) return;
  const termios ours = held_echo(users);
  // Before the first change, so that no stop can leave the change behind.
  stop_.watch(users, ours);
  if (set_terminal_settings(fd_, ours)) {
    users_ = users;
    settings_changed_ = true;
  }
}

void Terminal::write_frame(std::string frame, std::string hand_over,
                           std::optional<std::string> redraw) {
  stop_.write_frame(std::move(frame), std::move(hand_over), std::move(redraw));
}

bool Terminal::hand_over(std::string_view last_frame) {
  if (!stop_.write_last_frame(last_frame)) return false;
  restore_settings();
  return true;
}

void Terminal::restore_settings() {
  if (!settings_changed_) return;
  set_terminal_settings(fd_, users_);
  settings_changed_ = false;
}

void Terminal::discard_typeahead() {
  // In the background the typed keys are the foreground job's.
  if (in_foreground_of(fd_)) ::tcflush(fd_, TCIFLUSH);
}

}  // namespace merivol

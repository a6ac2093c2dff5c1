#include <sys/ioctl.h>

#include "console/terminal_requests-posix.h"

namespace merivol {

// The settings are read and set with the terminal driver's own requests: the C library's
// tcsetattr reads them back before and after every set, two calls more each time. The driver
// fills the leading part of the larger termios of the C library and takes back the same part,
// so what it is given back is what it reported.
bool read_terminal_settings(int fd, termios& settings) {
  return ::ioctl(fd, TCGETS, &settings) == 0;
}

// TCSETS takes effect at once: TCSETSF would throw away what the user has typed ahead.
bool set_terminal_settings(int fd, const termios& settings) {
  return ::ioctl(fd, TCSETS, &settings) == 0;
}

// Only the master side answers with the number of its pseudo-terminal.
bool is_pseudo_terminal_master(int fd) {
  unsigned int pty_number = 0;
  return ::ioctl(fd, TIOCGPTN, &pty_number) == 0;
}

}  // namespace merivol

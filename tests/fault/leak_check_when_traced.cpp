// Linked into the program and the test binary in a sanitizer build only (CMakeLists.txt).
// LeakSanitizer cannot work in a process that strace traces, and the tests run both under
// strace; in a traced process it stays off, everywhere else it checks as usual.

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

extern "C" int __lsan_is_turned_off() {
  // /proc/self/status holds "TracerPid:\t0" when nothing traces the process.
  char status[8192];
  const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  const ssize_t got = ::read(fd, status, sizeof status - 1);
  ::close(fd);
  if (got <= 0) return 0;
  status[got] = '\0';
  const char* tracer = std::strstr(status, "TracerPid:");
  if (tracer == nullptr) return 0;
  tracer += std::strlen("TracerPid:");
  while (*tracer == ' ' || *tracer == '\t') ++tracer;
  return *tracer != '0';
}

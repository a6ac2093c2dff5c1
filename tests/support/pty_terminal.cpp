#include "support/pty_terminal.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "support/terminal_emulator.h"

namespace merivol::testing {
namespace {

void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;  // the program has gone; its replies no longer matter
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

// Reads the master side until the last holder of the slave side has closed it (EIO on
// Linux) or the deadline passes. Returns false on the deadline.
bool pump_until_closed(int master, TerminalEmulator& emulator, std::string& raw,
                       std::chrono::steady_clock::time_point deadline) {
  char buffer[4096];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd watch{.fd = master, .events = POLLIN, .revents = 0};
    const int ready = poll(&watch, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;
    const ssize_t got = read(master, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return true;
    raw.append(buffer, static_cast<std::size_t>(got));
    emulator.feed(std::string_view(buffer, static_cast<std::size_t>(got)));
  }
}

}  // namespace

TerminalRun run_in_terminal(const ChildCommand& command, TerminalSize size) {
  const PreparedCommand prepared(command);
  winsize window{};
  window.ws_row = static_cast<unsigned short>(size.rows);
  window.ws_col = static_cast<unsigned short>(size.columns);

  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, &window);
  if (pid < 0) throw std::runtime_error("forkpty failed");
  if (pid == 0) prepared.exec_in_child();

  const auto deadline = std::chrono::steady_clock::now() + kChildGuard;
  TerminalRun run;
  TerminalEmulator emulator(size.rows, size.columns,
                            [master](std::string_view reply) { write_all(master, reply); });
  const bool closed = pump_until_closed(master, emulator, run.raw_bytes, deadline);
  if (!closed) kill(pid, SIGKILL);
  run.exit = wait_for_child(pid, deadline);
  if (!closed) run.exit.timed_out = true;
  close(master);

  run.screen = emulator.snapshot();
  run.cursor_was_hidden = emulator.cursor_was_hidden();
  return run;
}

}  // namespace merivol::testing

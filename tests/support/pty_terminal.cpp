#include "support/pty_terminal.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

#include "support/terminal_emulator.h"

namespace merivol::testing {
namespace {

// Whether some row of the screen holds `text`.
bool shows(const TerminalEmulator& emulator, std::string_view text) {
  const ScreenSnapshot screen = emulator.snapshot();
  for (int row = 1; row <= screen.rows(); ++row) {
    if (screen.row_text(row).find(text) != std::string::npos) return true;
  }
  return false;
}

void without_echo(int master) {
  termios settings{};
  if (tcgetattr(master, &settings) != 0) return;
  settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOCTL);
  tcsetattr(master, TCSANOW, &settings);
}

// Whether the child has exited, leaving it to be waited for (WNOWAIT).
bool has_exited(pid_t pid) {
  siginfo_t info{};
  return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == pid;
}

// How long the terminal must stay quiet after the program's exit before the run ends without
// the terminal being closed.
constexpr std::chrono::milliseconds kQuietAfterExit{500};

// Reads the master side until the last holder of the slave side has closed it (EIO on
// Linux), or as the script says, or until the deadline passes; types the script's keys.
// Returns false on the deadline.
bool pump_until_closed(int master, pid_t pid, const TerminalScript& script,
                       TerminalEmulator& emulator, std::string& raw,
                       std::chrono::steady_clock::time_point deadline) {
  char buffer[4096];
  bool typed = script.keys.empty();
  auto quiet_since = std::chrono::steady_clock::now();
  for (;;) {
    if (!typed && (script.when_shown.empty() || shows(emulator, script.when_shown))) {
      if (script.without_echo) without_echo(master);
      write_all(master, script.keys);
      typed = true;
    }
    const auto now = std::chrono::steady_clock::now();
    if (script.until_program_exit && now - quiet_since >= kQuietAfterExit && has_exited(pid)) {
      return true;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
    if (left.count() <= 0) return false;
    const auto wait = script.until_program_exit ? std::min(left, kQuietAfterExit) : left;
    pollfd watch{.fd = master, .events = POLLIN, .revents = 0};
    const int ready = poll(&watch, 1, static_cast<int>(wait.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;
    const ssize_t got = read(master, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return true;
    raw.append(buffer, static_cast<std::size_t>(got));
    emulator.feed(std::string_view(buffer, static_cast<std::size_t>(got)));
    quiet_since = std::chrono::steady_clock::now();
  }
}

}  // namespace

void write_all(int master, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(master, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;  // the other side has gone; the rest no longer matters
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

TerminalRun run_in_terminal(const ChildCommand& command, TerminalSize size,
                            const TerminalScript& script) {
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
  const bool closed = pump_until_closed(master, pid, script, emulator, run.raw_bytes, deadline);
  if (!closed) kill(pid, SIGKILL);
  run.exit = wait_for_child(pid, deadline);
  if (!closed) run.exit.timed_out = true;
  // The master side reports the settings of the terminal, also once nobody holds it.
  termios settings{};
  run.echo_at_end = tcgetattr(master, &settings) == 0 && (settings.c_lflag & ECHO) != 0;
  close(master);

  run.screen = emulator.snapshot();
  run.cursor_was_hidden = emulator.cursor_was_hidden();
  run.drew_before_cursor_hidden = emulator.drew_before_cursor_hidden();
  return run;
}

}  // namespace merivol::testing

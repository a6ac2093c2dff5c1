/*
 * Starts a program with its output and error streams on two pipes, collects both until they close,
 * then waits for its exit. One deadline covers the reading and the wait, and a child that overruns
 * it is killed and marked as timed out.
 */
#include "support/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace merivol::testing {
namespace {

struct Pipe {
  int read_end = -1;
  int write_end = -1;
};

Pipe open_pipe() {
  int ends[2];
  // With O_CLOEXEC the child's original pipe ends vanish at exec; the copies made by dup2 do not
  // inherit the flag and stay open.
  if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  return {ends[0], ends[1]};
}

// Reads both pipes until both reach end of file or the deadline passes. Returns false on
// the deadline.
bool drain(int out, int err, std::string& out_text, std::string& err_text,
           std::chrono::steady_clock::time_point deadline) {
  pollfd watch[2] = {{.fd = out, .events = POLLIN, .revents = 0},
                     {.fd = err, .events = POLLIN, .revents = 0}};
  std::string* texts[2] = {&out_text, &err_text};
  char buffer[4096];
  // Both pipes are watched together, since a child blocked on a full error pipe would never finish
  // its output.
  while (watch[0].fd >= 0 || watch[1].fd >= 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    const int ready = poll(watch, 2, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    // A timeout goes back to the top, where the deadline check returns false.
    if (ready <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      // A closed pipe may report only POLLHUP, so any event leads to read, which then returns 0.
      if (watch[i].fd < 0 || watch[i].revents == 0) continue;
      const ssize_t got = read(watch[i].fd, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        watch[i].fd = -1;  // closed; poll ignores negative descriptors
      } else {
        texts[i]->append(buffer, static_cast<std::size_t>(got));
      }
    }
  }
  return true;
}

}  // namespace

ProgramRun run_without_terminal(const ChildCommand& command) {
  const PreparedCommand prepared(command);
  const Pipe out = open_pipe();
  const Pipe err = open_pipe();

  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // A new session has no controlling terminal: opening /dev/tty fails from here on.
    setsid();
    const int nothing = open("/dev/null", O_RDONLY);
    dup2(nothing, STDIN_FILENO);
    dup2(out.write_end, STDOUT_FILENO);
    dup2(err.write_end, STDERR_FILENO);
    prepared.exec_in_child();
  }
  // While the parent held a write end, read would never see end of file and drain would run to the
  // deadline.
  close(out.write_end);
  close(err.write_end);

  const auto deadline = std::chrono::steady_clock::now() + kChildGuard;
  ProgramRun run;
  const bool drained =
      drain(out.read_end, err.read_end, run.standard_output, run.standard_error, deadline);
  // The kill comes before the wait, which would otherwise face a child that is still running.
  if (!drained) kill(pid, SIGKILL);
  run.exit = wait_for_child(pid, deadline);
  if (!drained) run.exit.timed_out = true;
  close(out.read_end);
  close(err.read_end);
  return run;
}

}  // namespace merivol::testing

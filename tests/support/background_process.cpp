/*
 * Starts a program in a forked child and sees to its end. Arguments, environment and log path are
 * prepared before the fork; the child then sets its death signal, group and streams and executes
 * the program, while the parent keeps the pid. A pid_ of -1 means there is no child to signal or
 * wait for, and reaped() sets it when it records how the child ended. stop() sends SIGTERM and
 * leaves the rest to wait_for_end(), which polls running().
 */
#include "support/background_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>
#include <utility>

#include "support/child_process.h"
#include "support/host_tools.h"

namespace merivol::testing {

using namespace std::chrono_literals;

BackgroundProcess::BackgroundProcess(const std::filesystem::path& program,
                                     std::vector<std::string> arguments, const Options& options)
    : own_process_group_(options.own_process_group) {
  ChildCommand command;
  command.program = program;
  command.arguments = std::move(arguments);
  for (const auto& [name, value] : options.environment) command.environment[name] = value;
  const PreparedCommand prepared(command);
  const std::string log = options.log.string();
  const bool own_group = options.own_process_group;

  // Taken before the fork, so that the child can tell whether its parent is still the same
  // process.
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error(system_error("fork"));
  if (pid == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) ::_exit(127);  // the test ended before the line above
    if (own_group) ::setpgid(0, 0);
    const int nothing = ::open("/dev/null", O_RDONLY);
    // O_APPEND without O_TRUNC keeps what an earlier process wrote to the same log.
    const int output = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (nothing < 0 || output < 0) ::_exit(127);
    ::dup2(nothing, STDIN_FILENO);
    ::dup2(output, STDOUT_FILENO);
    ::dup2(output, STDERR_FILENO);
    // Nothing of the test's own stays open in it: a loop device or a pipe held by a driver
    // would outlive what it belongs to.
    ::close_range(3, ~0U, 0);
    // Does not return: it ends in execve or _exit, so the child never reaches the parent's code
    // below.
    prepared.exec_in_child();
  }
  pid_ = pid;
  // The group exists from the parent's side too, before the first stop() can name it.
  if (own_process_group_) ::setpgid(pid, pid);
}

// The source is left with -1, so its destructor's stop() does not touch the moved process.
BackgroundProcess::BackgroundProcess(BackgroundProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      own_process_group_(other.own_process_group_),
      ended_how_(std::move(other.ended_how_)) {}

BackgroundProcess& BackgroundProcess::operator=(BackgroundProcess&& other) noexcept {
  if (this != &other) {
    // The process held so far is ended first; overwriting pid_ would lose track of it.
    stop();
    pid_ = std::exchange(other.pid_, -1);
    own_process_group_ = other.own_process_group_;
    ended_how_ = std::move(other.ended_how_);
  }
  return *this;
}

// The pid is forgotten at once, because the system may give a reaped pid to another process.
void BackgroundProcess::reaped(int status) {
  pid_ = -1;
  if (WIFEXITED(status)) {
    ended_how_ = "exit code " + std::to_string(WEXITSTATUS(status));
  } else if (WIFSIGNALED(status)) {
    ended_how_ = "killed by signal " + std::to_string(WTERMSIG(status));
  }
}

bool BackgroundProcess::running() {
  if (pid_ < 0) return false;
  int status = 0;
  if (::waitpid(pid_, &status, WNOHANG) != pid_) return true;
  reaped(status);
  return false;
}

// Needs a valid pid_: kill with -1 would signal every process it may reach. A negated pid names
// the whole group.
void BackgroundProcess::signal(int number) const {
  ::kill(own_process_group_ ? -pid_ : pid_, number);
}

void BackgroundProcess::wait_for_end(std::chrono::milliseconds patience) {
  if (pid_ < 0) return;
  // reaped() clears pid_, but the group still has to be named after the loop.
  const pid_t pid = pid_;
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (running()) {
    if (std::chrono::steady_clock::now() > deadline) {
      signal(SIGKILL);
      int status = 0;
      ::waitpid(pid_, &status, 0);
      reaped(status);
      break;
    }
    std::this_thread::sleep_for(5ms);
  }
  // Children it forked that are still there in its group go with it.
  if (own_process_group_) ::kill(-pid, SIGKILL);
}

void BackgroundProcess::stop(std::chrono::milliseconds patience) {
  if (pid_ < 0) return;
  signal(SIGTERM);
  wait_for_end(patience);
}

}  // namespace merivol::testing

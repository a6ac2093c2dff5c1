/*
 * Runs a command in a child process with a controlled environment. PreparedCommand does the work
 * that allocates memory before the fork, so exec_in_child() needs only system calls and stored
 * pointers. A step that fails there writes a message to standard error and exits with 127. The
 * parent collects the result with wait_for_child(), and describe() puts it into words.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace merivol::testing {
namespace {

// A small, fixed environment, so that nothing of the caller's shell (COLUMNS, LINES,
// LC_ALL, NO_COLOR) changes what the program draws.
std::map<std::string, std::optional<std::string>> base_environment() {
  return {
      {"PATH", "/usr/local/bin:/usr/bin:/bin"},
      {"TERM", "xterm-256color"},
      {"LANG", "C.UTF-8"},
  };
}

// Uses write directly: after a fork, stdio could take a lock or flush output buffered by the
// parent.
void write_message(const char* first, const char* second) {
  const char* parts[] = {first, second, "\n"};
  for (const char* part : parts) {
    [[maybe_unused]] const auto written = write(STDERR_FILENO, part, std::strlen(part));
  }
}

// In the child: `fd` goes to the file `path`, created or truncated.
void redirect_or_exit(const char* path, int fd) {
  // O_CLOEXEC closes the extra descriptor at execve; the copy made by dup2 does not inherit the
  // flag and stays open.
  const int file = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (file < 0 || dup2(file, fd) < 0) {
    write_message("cannot open ", path);
    _exit(127);
  }
}

}  // namespace

std::string describe(const ChildExit& exit) {
  // Asked first, because wait_for_child fills in neither an exit code nor a signal after its own
  // kill.
  if (exit.timed_out) return "killed by the wall-clock guard";
  if (exit.exited) return "exit code " + std::to_string(exit.code);
  return "killed by signal " + std::to_string(exit.signal);
}

PreparedCommand::PreparedCommand(const ChildCommand& command)
    : program_(command.program.string()),
      working_directory_(command.working_directory.string()),
      stdout_file_(command.stdout_file ? command.stdout_file->string() : std::string{}),
      redirect_stdout_(command.stdout_file.has_value()),
      stderr_file_(command.stderr_file ? command.stderr_file->string() : std::string{}),
      redirect_stderr_(command.stderr_file.has_value()),
      umask_(command.umask) {
  argument_storage_.push_back(program_);
  argument_storage_.insert(argument_storage_.end(), command.arguments.begin(),
                           command.arguments.end());
  // Pointers are taken only once the storage is complete, since a growing vector moves its
  // strings. execve needs the closing null.
  for (std::string& argument : argument_storage_) argv_.push_back(argument.data());
  argv_.push_back(nullptr);

  auto variables = base_environment();
  for (const auto& [name, value] : command.environment) variables[name] = value;
  for (const auto& [name, value] : variables) {
    // A variable without a value is left out, so a command can remove one of the base environment,
    // such as TERM.
    if (value) environment_storage_.push_back(name + "=" + *value);
  }
  for (std::string& variable : environment_storage_) envp_.push_back(variable.data());
  envp_.push_back(nullptr);
}

void PreparedCommand::exec_in_child() const {
  if (chdir(working_directory_.c_str()) != 0) {
    write_message("cannot enter ", working_directory_.c_str());
    _exit(127);
  }
  // Comes after chdir, so a relative output path is resolved in the working directory.
  if (redirect_stdout_) redirect_or_exit(stdout_file_.c_str(), STDOUT_FILENO);
  if (redirect_stderr_) redirect_or_exit(stderr_file_.c_str(), STDERR_FILENO);
  // Set after the redirections, so that a strict umask applies to the program but not to the
  // output files created for it.
  if (umask_) ::umask(*umask_);
  execve(program_.c_str(), argv_.data(), envp_.data());
  // Reached only if execve failed, as it does not return on success.
  write_message("cannot run ", program_.c_str());
  _exit(127);
}

ChildExit wait_for_child(pid_t pid, std::chrono::steady_clock::time_point deadline) {
  ChildExit result;
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    // An interrupted wait is tried again; any other error returns the result with its defaults.
    if (done < 0 && errno != EINTR) return result;
    // Checked after the poll, so a child that has already ended is reported properly even when the
    // deadline has passed.
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(pid, SIGKILL);
      // Waits without WNOHANG, so the killed child is reaped and leaves no zombie.
      waitpid(pid, &status, 0);
      result.timed_out = true;
      return result;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (WIFEXITED(status)) {
    result.exited = true;
    result.code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
  }
  return result;
}

}  // namespace merivol::testing

#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace merivol::testing {

// How a child process ended.
struct ChildExit {
  bool exited = false;  // ended by exit(); `code` holds its exit code
  int code = -1;
  int signal = 0;          // the signal that ended it, when it did not exit
  bool timed_out = false;  // still running at the guard's deadline and killed
};

// "exit code 0", "killed by signal 11", "killed by the wall-clock guard".
std::string describe(const ChildExit& exit);

// A long deadline that only stops a hung child from hanging the test run.
inline constexpr std::chrono::seconds kChildGuard{20};

// What the child is started with, shared by the terminal and the no-terminal runners.
struct ChildCommand {
  std::filesystem::path program;
  std::vector<std::string> arguments;  // without the program name
  std::filesystem::path working_directory = ".";
  // Changes to the child's environment: a value sets the variable, nullopt removes it.
  std::map<std::string, std::optional<std::string>> environment;
  // The child's standard output goes to this file (created or truncated) when given.
  std::optional<std::filesystem::path> stdout_file;
  // The same for standard error.
  std::optional<std::filesystem::path> stderr_file;
  // The child's umask, when given; otherwise it keeps the caller's.
  std::optional<mode_t> umask;
};

// argv and envp prepared before fork, so that the child only calls async-signal-safe code.
class PreparedCommand {
 public:
  explicit PreparedCommand(const ChildCommand& command);
  PreparedCommand(const PreparedCommand&) = delete;
  PreparedCommand& operator=(const PreparedCommand&) = delete;

  // In the child after fork: chdir, redirect stdout, exec. Never returns; on failure it
  // writes why to stderr and exits with 127.
  [[noreturn]] void exec_in_child() const;

 private:
  std::string program_;
  std::string working_directory_;
  std::string stdout_file_;
  bool redirect_stdout_ = false;
  std::string stderr_file_;
  bool redirect_stderr_ = false;
  std::optional<mode_t> umask_;
  std::vector<std::string> argument_storage_;
  std::vector<std::string> environment_storage_;
  std::vector<char*> argv_;
  std::vector<char*> envp_;
};

// Waits for `pid` until `deadline`; kills it with SIGKILL when the deadline passes.
ChildExit wait_for_child(pid_t pid, std::chrono::steady_clock::time_point deadline);

}  // namespace merivol::testing

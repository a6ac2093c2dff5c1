#include "support/shell_tracer.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "fault/fault_injection.h"
#include "support/child_process.h"

namespace merivol::testing {
namespace {

// The TracerPid line of /proc/PID/status: 0 while nobody traces the process.
bool traced(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("TracerPid:", 0) == 0) return std::stol(line.substr(10)) != 0;
  }
  return false;
}

}  // namespace

ShellTracer::ShellTracer(pid_t shell, const std::vector<std::string>& strace_options) {
  std::vector<std::string> arguments = {strace_program().string(), "-f", "-qq", "-o", "/dev/null"};
  arguments.insert(arguments.end(), strace_options.begin(), strace_options.end());
  arguments.push_back("-p");
  arguments.push_back(std::to_string(shell));
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  strace_ = fork();
  if (strace_ < 0) throw std::runtime_error("fork failed");
  if (strace_ == 0) {
    // A group of its own: no signal meant for the test's process group reaches it.
    setpgid(0, 0);
    execv(argv[0], argv.data());
    _exit(127);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!(attached_ = traced(shell)) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

ShellTracer::~ShellTracer() {
  // strace detaches from every process it traces before it ends.
  kill(strace_, SIGTERM);
  wait_for_child(strace_, std::chrono::steady_clock::now() + std::chrono::seconds(5));
}

}  // namespace merivol::testing

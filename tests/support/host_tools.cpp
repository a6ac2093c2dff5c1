/*
 * Finds and runs the machine's own tools, and builds configuration texts, log excerpts and error
 * messages. A missing tool throws Unavailable and a failing one a plain runtime_error; Unavailable
 * derives from runtime_error, so a caller that tells them apart must catch it first.
 */
#include "support/host_tools.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <fstream>

#include "support/run_program.h"

namespace merivol::testing {

// Call this straight after the failing call, since a library call in between may overwrite errno.
std::string system_error(std::string_view what) {
  return std::string(what) + ": " + std::strerror(errno);
}

std::filesystem::path tool(std::string_view name, std::string_view package) {
  // PATH is not consulted; the first executable match in this order wins.
  for (const char* dir : {"/usr/sbin", "/sbin", "/usr/bin", "/bin"}) {
    const std::filesystem::path candidate = std::filesystem::path(dir) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  throw Unavailable(std::string(name) + " is not installed (Debian package " +
                    std::string(package) + ", see tests/debian-packages)");
}

void run_tool(const std::filesystem::path& program, std::vector<std::string> arguments) {
  ChildCommand command;
  command.program = program;
  command.arguments = std::move(arguments);
  const ProgramRun run = run_without_terminal(command);
  // The code means something only after a normal exit, so a tool killed by a signal counts as
  // failed too.
  if (!run.exit.exited || run.exit.code != 0) {
    throw std::runtime_error(program.filename().string() + " failed (" + describe(run.exit) +
                             "): " + run.standard_error);
  }
}

std::string lines_of(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

std::string tail_of(const std::filesystem::path& log, int lines) {
  std::ifstream in(log);
  std::deque<std::string> last;
  for (std::string line; std::getline(in, line);) {
    last.push_back(line);
    if (static_cast<int>(last.size()) > lines) last.pop_front();
  }
  std::string text;
  for (const std::string& line : last) text += "\n  " + line;
  return text;
}

}  // namespace merivol::testing

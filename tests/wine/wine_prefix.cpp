/*
 * Sets up one wine prefix for the whole test run and builds the commands that run Windows programs
 * in it. A global test environment fills the two path variables before the first test, and the
 * accessors and command builders read them from then on, so a command built earlier would carry an
 * empty prefix path. `traced` wraps a command that is already built, while `run_wine_cmd` runs its
 * own at once.
 */
#include "wine/wine_prefix.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

#include "support/run_program.h"

namespace merivol::testing {
namespace {

std::filesystem::path prefix_path;
std::filesystem::path drive_q_path;

std::filesystem::path make_temporary_directory(const std::filesystem::path& parent,
                                               const std::string& name) {
  // mkdtemp overwrites the six X's in place, so the pattern has to be a writable string, and
  // afterwards it holds the real name.
  std::string pattern = (parent / (name + "-XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error("mkdtemp failed in " + parent.string());
  return pattern;
}

// Runs a shell command with the prefix's environment; its exit status.
int run_with_prefix(const std::string& command) {
  // The assignments apply only to the first simple command in `command`. The result is what
  // std::system gives, a wait status on Linux: exit code 1 arrives as 256, so compare it with 0
  // only.
  const std::string line = "WINEPREFIX='" + prefix_path.string() +
                           "' WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=' " + command;
  return std::system(line.c_str());
}

class WinePrefixEnvironment final : public ::testing::Environment {
 public:
  void SetUp() override {
    prefix_path = make_temporary_directory(std::filesystem::temp_directory_path(), "merivol-wine");
    // The first start of wine makes the prefix and its services; made here, out of every
    // test's terminal, and kept running so that a program starts quickly: until half a
    // minute after the last wine process, should the tests end without the tear-down.
    if (run_with_prefix("wineboot -i >/dev/null 2>&1 </dev/null") != 0) {
      throw std::runtime_error("wineboot could not make a prefix in " + prefix_path.string());
    }
    run_with_prefix("wineserver -p30 >/dev/null 2>&1");
    drive_q_path = make_temporary_directory("/dev/shm", "merivol-wine-drive");
    // Wine finds its drives as links in `dosdevices`, a directory that exists only once wineboot
    // has made the prefix.
    std::filesystem::create_directory_symlink(drive_q_path, prefix_path / "dosdevices" / "q:");
  }
  void TearDown() override {
    run_with_prefix("wineserver -k >/dev/null 2>&1");
    // The error code keeps remove_all from throwing. It removes the q: link without following it,
    // so the drive's directory needs its own call.
    std::error_code ignored;
    std::filesystem::remove_all(drive_q_path, ignored);
    std::filesystem::remove_all(prefix_path, ignored);
  }
};

[[maybe_unused]] ::testing::Environment* const kWinePrefix =
    ::testing::AddGlobalTestEnvironment(new WinePrefixEnvironment);

}  // namespace

const std::filesystem::path& WinePrefix::path() { return prefix_path; }
const std::filesystem::path& WinePrefix::other_drive() { return drive_q_path; }

std::map<std::string, std::optional<std::string>> WinePrefix::environment() {
  // Keep these the same as in `run_with_prefix`. The empty override disables both DLLs, which
  // keeps wine from offering to install Mono and Gecko.
  return {{"WINEPREFIX", prefix_path.string()},
          {"WINEDEBUG", "-all"},
          {"WINEDLLOVERRIDES", "mscoree,mshtml="}};
}

ChildCommand windows_merivol_command(const TempDir& dir, std::vector<std::string> arguments) {
  ChildCommand command;
  command.program = "/usr/bin/wine";
  command.arguments = {MERIVOL_WINDOWS_PROGRAM};
  command.arguments.insert(command.arguments.end(), arguments.begin(), arguments.end());
  command.working_directory = dir.path();
  command.environment = WinePrefix::environment();
  return command;
}

ChildCommand traced(ChildCommand command, std::vector<std::string> strace_options) {
  // Follows child processes and discards the trace. Wine with `a.exe x` becomes `strace -f -qq -o
  // /dev/null OPTIONS /usr/bin/wine a.exe x`; the old program must be copied before it is replaced
  // below.
  std::vector<std::string> arguments = {"-f", "-qq", "-o", "/dev/null"};
  arguments.insert(arguments.end(), strace_options.begin(), strace_options.end());
  arguments.push_back(command.program.string());
  arguments.insert(arguments.end(), command.arguments.begin(), command.arguments.end());
  command.program = "/usr/bin/strace";
  command.arguments = std::move(arguments);
  return command;
}

int run_wine_cmd(const TempDir& dir, const std::string& line) {
  ChildCommand command;
  command.program = "/usr/bin/wine";
  command.arguments = {"cmd", "/c", line};
  command.working_directory = dir.path();
  command.environment = WinePrefix::environment();
  const ProgramRun run = run_without_terminal(command);
  // -1 marks a run that did not end by exiting.
  return run.exit.exited ? run.exit.code : -1;
}

ScreenSnapshot with_default_colours_as_pc(ScreenSnapshot screen) {
  for (int row = 1; row <= screen.rows(); ++row) {
    for (int column = 1; column <= screen.columns(); ++column) {
      ScreenCell& cell = screen.cell(row, column);
      // Explicitly set colours stay as they are.
      if (cell.foreground == kNoPcColour) cell.foreground = 7;
      if (cell.background == kNoPcColour) cell.background = 0;
    }
  }
  return screen;
}

}  // namespace merivol::testing

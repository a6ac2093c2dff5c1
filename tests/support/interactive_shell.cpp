#include "support/interactive_shell.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <stdexcept>
#include <vector>

namespace merivol::testing {
namespace {

std::size_t occurrences(std::string_view text, std::string_view part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string_view::npos;
       at = text.find(part, at + part.size())) {
    ++count;
  }
  return count;
}

// The command line of the shell: interactive, so with job control, and reading no start-up
// file of the machine or the user. cmd takes its prompt from a command of its own (wine's
// registry sets PROMPT over the environment's), where $$ writes a dollar sign, $S a blank.
std::vector<std::string> shell_arguments(const std::string& shell, const std::string& prompt) {
  if (shell == "bash") return {"/bin/bash", "--norc", "--noprofile", "-i"};
  if (shell == "dash") return {"/bin/dash", "-i"};
  if (shell == "zsh") return {"/bin/zsh", "--no-rcs", "-i"};
  if (shell == "cmd") {
    std::string command = "prompt ";
    for (const char c : prompt) command += c == '$' ? "$$" : c == ' ' ? "$S" : std::string(1, c);
    return {"/usr/bin/wine", "cmd", "/k", command};
  }
  throw std::invalid_argument("no such shell: " + shell);
}

}  // namespace

InteractiveShell::InteractiveShell(Options options)
    : options_(std::move(options)),
      emulator_(options_.size.rows, options_.size.columns,
                [this](std::string_view reply) { write_all(master_, reply); }) {
  // Everything the child needs is made before fork.
  std::vector<std::string> arguments = shell_arguments(options_.shell, options_.prompt);
  std::vector<std::string> environment = {
      "PATH=/usr/local/bin:/usr/bin:/bin",
      "TERM=xterm-256color",
      "LANG=C.UTF-8",
      "PS1=" + options_.prompt,
      "HISTFILE=/dev/null",
      "INPUTRC=/dev/null",
  };
  for (const auto& [name, value] : options_.environment) environment.push_back(name + "=" + value);
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& variable : environment) envp.push_back(variable.data());
  envp.push_back(nullptr);
  const std::string directory = options_.working_directory.string();

  winsize window{};
  window.ws_row = static_cast<unsigned short>(options_.size.rows);
  window.ws_col = static_cast<unsigned short>(options_.size.columns);
  pid_ = forkpty(&master_, nullptr, nullptr, &window);
  if (pid_ < 0) throw std::runtime_error("forkpty failed");
  if (pid_ == 0) {
    if (chdir(directory.c_str()) != 0) _exit(127);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  if (!wait_until([this](const ScreenSnapshot& screen) { return at_prompt(screen); })) {
    throw std::runtime_error(options_.shell + " showed no prompt");
  }
}

InteractiveShell::~InteractiveShell() {
  // As when the terminal window is closed: the shell hangs its jobs up and ends.
  kill(pid_, SIGHUP);
  close(master_);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  wait_for_child(pid_, deadline);
}

void InteractiveShell::type(std::string_view keys) {
  // Wine's console takes the terminal's keys one by one once it reads them; typed before it
  // has switched the terminal out of line mode, Enter would reach it as a line feed.
  if (options_.shell == "cmd") {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    termios settings{};
    while (tcgetattr(master_, &settings) == 0 && (settings.c_lflag & ICANON) != 0 &&
           std::chrono::steady_clock::now() < deadline) {
      pump(std::chrono::milliseconds(10));
    }
  }
  write_all(master_, keys);
}

bool InteractiveShell::pump(std::chrono::milliseconds wait) {
  pollfd watch{.fd = master_, .events = POLLIN, .revents = 0};
  const int ready = poll(&watch, 1, static_cast<int>(wait.count()));
  if (ready <= 0) return false;
  char buffer[4096];
  const ssize_t got = read(master_, buffer, sizeof buffer);
  if (got <= 0) return false;
  const std::string_view bytes(buffer, static_cast<std::size_t>(got));
  received_ += bytes;
  emulator_.feed(bytes);
  return true;
}

bool InteractiveShell::wait_until(const std::function<bool(const ScreenSnapshot&)>& done,
                                  std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (done(screen())) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pump(std::min(left, std::chrono::milliseconds(50)));
  }
}

bool InteractiveShell::at_prompt(const ScreenSnapshot& screen) const {
  std::string_view prompt = options_.prompt;
  while (!prompt.empty() && prompt.back() == ' ') prompt.remove_suffix(1);
  return screen.row_text(screen.cursor.row) == prompt &&
         screen.cursor.column == static_cast<int>(options_.prompt.size()) + 1;
}

bool InteractiveShell::run(std::string_view command_line, std::chrono::milliseconds limit) {
  // Without its blanks at the end, which wine's console writes as moves of the cursor.
  std::string_view prompt = options_.prompt;
  while (!prompt.empty() && prompt.back() == ' ') prompt.remove_suffix(1);
  const std::size_t prompts = occurrences(received_, prompt);
  type(command_line);
  type("\r");
  return wait_until(
      [&](const ScreenSnapshot& screen) {
        return occurrences(received_, prompt) > prompts && at_prompt(screen);
      },
      limit);
}

std::string shell_quoted(std::string_view text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace merivol::testing

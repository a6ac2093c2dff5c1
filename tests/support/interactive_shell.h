#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "support/pty_terminal.h"
#include "support/screen_snapshot.h"
#include "support/terminal_emulator.h"

namespace merivol::testing {

// A real interactive shell (bash, dash or zsh with job control, or wine's cmd) on a new
// pseudo-terminal, which is its controlling terminal, driven as a user drives one: keys typed
// on the terminal, the screen read through a terminal emulator.
class InteractiveShell {
 public:
  struct Options {
    // "bash", "dash" or "zsh", from /bin, with their default options and no start-up file; or
    // "cmd", wine's, which needs the variables of a wine prefix in `environment`.
    std::string shell = "bash";
    std::filesystem::path working_directory = ".";
    TerminalSize size = {};
    // Longer than the 17 columns left of the frame's bottom edge on row 7.
    std::string prompt = "merivol-test-prompt$ ";
    // More variables for the shell, besides PATH, TERM, LANG and the prompt's.
    std::map<std::string, std::string> environment = {};
  };

  explicit InteractiveShell(Options options);
  // Hangs the terminal up, which ends the shell and its jobs, and reaps the shell.
  ~InteractiveShell();
  InteractiveShell(const InteractiveShell&) = delete;
  InteractiveShell& operator=(const InteractiveShell&) = delete;

  pid_t pid() const { return pid_; }
  const Options& options() const { return options_; }

  // Keys as typed; "\r" is Enter, "\x1a" Ctrl+Z, "\x03" Ctrl+C.
  void type(std::string_view keys);
  // Feeds the terminal's output to the emulator until `done` holds for the screen, at most
  // `limit` long. False when the time ran out.
  bool wait_until(const std::function<bool(const ScreenSnapshot&)>& done,
                  std::chrono::milliseconds limit = std::chrono::seconds(10));
  // Whether the shell waits at its prompt: the cursor right after the prompt at the start of
  // a row, nothing after it.
  bool at_prompt(const ScreenSnapshot& screen) const;
  // Types a command line and waits until the shell is back at a prompt below where it was
  // typed, or on the same row once the screen scrolled. False when the time ran out.
  bool run(std::string_view command_line,
           std::chrono::milliseconds limit = std::chrono::seconds(10));

  ScreenSnapshot screen() const { return emulator_.snapshot(); }
  // Every byte the terminal received.
  const std::string& received() const { return received_; }

 private:
  bool pump(std::chrono::milliseconds wait);

  Options options_;
  int master_ = -1;
  pid_t pid_ = -1;
  TerminalEmulator emulator_;
  std::string received_;
};

// `text` quoted for a shell command line.
std::string shell_quoted(std::string_view text);

}  // namespace merivol::testing

// The program as a user sees it in tmux: run in a detached 80x25 session, the pane read back
// with its colours once the run is over.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/expected_screen.h"
#include "support/file_set.h"
#include "support/interactive_shell.h"
#include "support/run_program.h"
#include "support/status_picture.h"
#include "support/temp_dir.h"
#include "support/terminal_emulator.h"

namespace merivol::testing {
namespace {

constexpr int kRows = 25;
constexpr int kColumns = 80;
constexpr auto kWaitForTheRun = std::chrono::seconds(10);
constexpr auto kPollInterval = std::chrono::milliseconds(50);

std::optional<std::filesystem::path> find_tmux() {
  for (const char* dir : {"/usr/local/bin", "/usr/bin", "/bin"}) {
    const std::filesystem::path candidate = std::filesystem::path(dir) / "tmux";
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

// A tmux server of our own, on a socket in a directory of its own (so that no other server
// is reached and nothing is left behind) and with no configuration file; killed when the
// object goes, whatever the test did.
class TmuxServer {
 public:
  explicit TmuxServer(std::filesystem::path tmux)
      : tmux_(std::move(tmux)), socket_((socket_dir_ / "tmux").string()) {}
  ~TmuxServer() { run({"kill-server"}); }
  TmuxServer(const TmuxServer&) = delete;
  TmuxServer& operator=(const TmuxServer&) = delete;

  ProgramRun run(const std::vector<std::string>& arguments) const {
    ChildCommand command;
    command.program = tmux_;
    command.arguments = {"-S", socket_, "-f", "/dev/null"};
    command.arguments.insert(command.arguments.end(), arguments.begin(), arguments.end());
    return run_without_terminal(command);
  }

 private:
  TempDir socket_dir_;
  std::filesystem::path tmux_;
  std::string socket_;
};

// The pane's cells as tmux reports them, escapes included, fed into a terminal emulator so
// that its colours can be read per cell.
ScreenSnapshot pane_snapshot(const std::string& captured) {
  std::string text = captured;
  while (!text.empty() && text.back() == '\n') text.pop_back();
  std::string lines;
  for (const char c : text) lines += c == '\n' ? std::string("\r\n") : std::string(1, c);
  TerminalEmulator emulator(kRows, kColumns);
  emulator.feed(lines);
  return emulator.snapshot();
}

TEST(Tmux, ShowsTheStatusScreenWithItsColoursInAPane) {
  const std::optional<std::filesystem::path> tmux = find_tmux();
  if (!tmux) GTEST_SKIP() << "tmux is not installed";

  TempDir dir;
  const std::vector<std::string> names = {"A.DAT", "B.DAT", "C.DAT"};
  const FileSet before = make_files(dir, names);
  dir.write("MERIVOL.CFG", config_file(names));
  const TempDir elsewhere;
  const std::filesystem::path exit_status = elsewhere / "exit-status";
  // Empty until the shell in the pane has written it after the run.
  const auto exit_status_of_the_run = [&] {
    return std::filesystem::exists(exit_status) ? read_file(exit_status) : std::string();
  };

  const TmuxServer server(*tmux);
  // The shell keeps the pane open after the run, so that it can be read.
  const std::string pane_command = shell_quoted(MERIVOL_BINARY) + "; printf %s $? > " +
                                   shell_quoted(exit_status.string()) + "; sleep 30";
  const ProgramRun started =
      server.run({"new-session", "-d", "-s", "run", "-x", std::to_string(kColumns), "-y",
                  std::to_string(kRows), "-c", dir.path().string(), pane_command});
  ASSERT_EQ(describe(started.exit), "exit code 0") << started.standard_error;

  // Bounded: the run takes milliseconds; the deadline only stops a broken run from hanging.
  std::string shown;
  const auto deadline = std::chrono::steady_clock::now() + kWaitForTheRun;
  while (std::chrono::steady_clock::now() < deadline) {
    shown = server.run({"capture-pane", "-p", "-t", "run"}).standard_output;
    if (shown.find("Successful") != std::string::npos && !exit_status_of_the_run().empty()) {
      break;
    }
    std::this_thread::sleep_for(kPollInterval);
  }
  ASSERT_NE(shown.find("Successful"), std::string::npos) << "the pane shows:\n" << shown;
  ASSERT_NE(exit_status_of_the_run(), "") << "the run did not end";
  EXPECT_EQ(exit_status_of_the_run(), "0");

  const ScreenSnapshot pane =
      pane_snapshot(server.run({"capture-pane", "-p", "-e", "-t", "run"}).standard_output);
  const ExpectedScreen expected = expected_screen(rotated(3));
  for (int row = 1; row <= 7; ++row) {
    EXPECT_EQ(pane.row_text(row), expected.row_text(row)) << "row " << row;
    for (int column = 1; column <= kColumns; ++column) {
      if (expected.glyph(row, column) == " ") continue;
      EXPECT_EQ(pane.cell(row, column).foreground, expected.foreground(row, column))
          << "row " << row << ", column " << column << " '" << expected.glyph(row, column) << "'";
    }
  }
  // 0-based row and column, then whether the cursor is shown.
  EXPECT_EQ(
      server.run({"display-message", "-p", "-t", "run", "#{cursor_y} #{cursor_x} #{cursor_flag}"})
          .standard_output,
      "7 0 1\n");

  FileSet rotated_files = {{"MERIVOL.CFG", config_file(names)}};
  for (std::size_t i = 0; i < names.size(); ++i) {
    rotated_files[names[i]] = before.at(names[(i + 1) % names.size()]);
  }
  EXPECT_EQ(files_in(dir), rotated_files);
}

}  // namespace
}  // namespace merivol::testing

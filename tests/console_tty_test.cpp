// The console on a real pseudo-terminal: the child process's controlling terminal is the
// pty, its screen is read back from the master side through a terminal emulator.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "console/break_stop.h"
#include "console/console.h"
#include "support/case_names.h"
#include "support/child_process.h"
#include "support/pty_terminal.h"
#include "support/temp_dir.h"
#include "support/terminal_emulator.h"

namespace merivol {
namespace {

using testing::ScreenPosition;
using testing::TempDir;
using testing::TerminalEmulator;

constexpr auto kGuard = std::chrono::seconds(20);

// A forked child on a new pty, running console code in-process, with a pipe each way
// for "I got here" messages. The parent pumps the master side into an emulator meanwhile.
class ConsoleChild {
 public:
  using Body = std::function<int(ConsoleChild&)>;

  explicit ConsoleChild(Body body, int rows = 25, int columns = 80)
      : emulator_(rows, columns), deadline_(std::chrono::steady_clock::now() + kGuard) {
    int up[2];
    int down[2];
    if (pipe(up) != 0 || pipe(down) != 0) std::abort();
    winsize window{};
    window.ws_row = static_cast<unsigned short>(rows);
    window.ws_col = static_cast<unsigned short>(columns);
    char name[128];
    pid_ = forkpty(&master_, name, nullptr, &window);
    if (pid_ < 0) std::abort();
    if (pid_ == 0) {
      close(up[0]);
      close(down[1]);
      to_other_ = up[1];
      from_other_ = down[0];
      _exit(body(*this));
    }
    close(up[1]);
    close(down[0]);
    from_other_ = up[0];
    to_other_ = down[1];
    slave_name_ = name;
  }

  ~ConsoleChild() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(master_);
    close(from_other_);
    close(to_other_);
  }

  // Either side: send a one-byte message to the other.
  void tell(char message) { [[maybe_unused]] const auto n = write(to_other_, &message, 1); }
  // In the child: wait for a message.
  char child_wait() {
    char message = 0;
    while (read(from_other_, &message, 1) < 0 && errno == EINTR) {
    }
    return message;
  }

  // In the parent: pump the terminal until the child sends a message; 0 on the guard.
  char wait_for_message() {
    for (;;) {
      pollfd watch[2] = {{master_, POLLIN, 0}, {from_other_, POLLIN, 0}};
      if (!poll_until_deadline(watch, 2)) return 0;
      if (watch[0].revents & POLLIN) pump_once();
      if (watch[1].revents & (POLLIN | POLLHUP)) {
        char message = 0;
        return read(from_other_, &message, 1) == 1 ? message : 0;
      }
    }
  }

  // In the parent: pump until the child has gone and closed the terminal; its exit code.
  int finish() {
    for (;;) {
      pollfd watch{master_, POLLIN, 0};
      if (!poll_until_deadline(&watch, 1)) break;
      if (!pump_once()) break;
    }
    int status = 0;
    waitpid(pid_, &status, 0);
    reaped_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  void type(std::string_view keys) {
    [[maybe_unused]] const auto n = write(master_, keys.data(), keys.size());
  }
  const std::string& slave_name() const { return slave_name_; }
  const std::string& raw() const { return raw_; }
  testing::ScreenSnapshot screen() const { return emulator_.snapshot(); }

 private:
  bool poll_until_deadline(pollfd* watch, nfds_t count) {
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline_ - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      const int ready = poll(watch, count, static_cast<int>(left.count()));
      if (ready > 0) return true;
      if (ready < 0 && errno != EINTR) return false;
    }
  }

  bool pump_once() {
    char buffer[4096];
    const ssize_t got = read(master_, buffer, sizeof buffer);
    if (got <= 0) return errno == EINTR;
    raw_.append(buffer, static_cast<std::size_t>(got));
    emulator_.feed(std::string_view(buffer, static_cast<std::size_t>(got)));
    return true;
  }

  TerminalEmulator emulator_;
  std::chrono::steady_clock::time_point deadline_;
  pid_t pid_ = -1;
  bool reaped_ = false;
  int master_ = -1;
  int from_other_ = -1;
  int to_other_ = -1;
  std::string slave_name_;
  std::string raw_;
};

void use_environment(const char* term) {
  setenv("TERM", term, 1);
  setenv("LC_ALL", "C.UTF-8", 1);
  unsetenv("NO_COLOR");
}

// Waits in the child, bounded, for the break request the parent's ^C sets.
bool break_arrived(ConsoleScreen& screen) {
  for (int i = 0; i < 2000; ++i) {
    if (screen.break_request().load()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// Bytes waiting to be read on the terminal, as the program would read them.
int waiting_input(int slave) {
  int count = -1;
  ioctl(slave, FIONREAD, &count);
  return count;
}

bool wait_for_waiting_input(int slave, int count) {
  for (int i = 0; i < 2000; ++i) {
    if (waiting_input(slave) == count) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

enum ChildFailure : int {
  kNoBreak = 10,
  kPrintLineDidNotStop = 11,
  kInterruptAfterTheWatch = 12,
};

TEST(ConsoleOnTerminal, TypedKeysStayHiddenAndABreakDiscardsThem) {
  ConsoleChild child([](ConsoleChild& self) -> int {
    use_environment("xterm-256color");
    Console console;
    console.startup();
    ConsoleScreen& screen = console.screen();
    screen.set_colors(14, 1);
    screen.locate(2, 2);
    screen.print_line("ready");
    console.present();
    self.tell('S');
    if (!break_arrived(screen)) return kNoBreak;
    self.tell('F');
    self.child_wait();
    bool stopped = false;
    try {
      screen.print_line("after");
    } catch (const BreakStop&) {
      stopped = true;
    }
    if (!stopped) return kPrintLineDidNotStop;
    console.show_cursor();
    console.hand_over();
    console.stop_break_watch();
    // After the watch a Ctrl+C asks for nothing, and ends nothing before the process ends.
    raise(SIGINT);
    if (screen.break_request().load()) return kInterruptAfterTheWatch;
    self.tell('D');
    self.child_wait();
    return 0;
  });

  ASSERT_EQ(child.wait_for_message(), 'S');
  const int slave = open(child.slave_name().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  termios during{};
  ASSERT_EQ(tcgetattr(slave, &during), 0);
  EXPECT_EQ(during.c_lflag & (ECHO | ECHOCTL), 0u);

  child.type("abc\n");
  ASSERT_TRUE(wait_for_waiting_input(slave, 4));
  child.type("\x03");
  ASSERT_EQ(child.wait_for_message(), 'F');
  // The key alone throws nothing away: the keys stay until a line of output acts on it.
  EXPECT_EQ(waiting_input(slave), 4);

  child.tell('G');
  ASSERT_EQ(child.wait_for_message(), 'D');
  EXPECT_EQ(waiting_input(slave), 0);
  termios after{};
  ASSERT_EQ(tcgetattr(slave, &after), 0);
  EXPECT_NE(after.c_lflag & ECHO, 0u);
  close(slave);
  child.tell('E');
  EXPECT_EQ(child.finish(), 0);

  const testing::ScreenSnapshot screen = child.screen();
  EXPECT_EQ(screen.row_text(2), " ready");
  EXPECT_EQ(screen.cell(2, 2).foreground, 14);
  EXPECT_EQ(screen.cell(2, 2).background, 1);
  EXPECT_EQ(screen.row_text(3), "");
  EXPECT_EQ(child.raw().find("abc"), std::string::npos);
  EXPECT_EQ(child.raw().find("^C"), std::string::npos);
  EXPECT_EQ(screen.cursor, (ScreenPosition{3, 1}));
  EXPECT_TRUE(screen.cursor_visible);
}

TEST(ConsoleOnTerminal, RedirectedStandardOutputGetsNothing) {
  TempDir dir;
  const std::string out_file = (dir / "stdout").string();
  ConsoleChild child([&](ConsoleChild&) {
    use_environment("xterm");
    const int out = open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(out, STDOUT_FILENO);
    Console console;
    console.startup();
    console.screen().locate(5, 10);
    console.screen().print_line("on the screen");
    console.present();
    console.show_cursor();
    console.hand_over();
    return 0;
  });
  EXPECT_EQ(child.finish(), 0);
  EXPECT_EQ(child.screen().row_text(5), std::string(9, ' ') + "on the screen");
  EXPECT_EQ(testing::read_file(out_file), "");
}

// The terminal is reached through standard output when that is open on it; the stream is
// the caller's and stays open.
TEST(ConsoleOnTerminal, StandardOutputOnTheTerminalIsUsedAndLeftOpen) {
  ConsoleChild child([](ConsoleChild&) {
    use_environment("xterm");
    {
      Console console;
      console.startup();
      console.screen().locate(2, 1);
      console.screen().print_line("drawn");
      console.show_cursor();
      console.hand_over();
    }
    const std::string_view after = "\x1b[4;1Hstill open";
    return write(STDOUT_FILENO, after.data(), after.size()) == static_cast<ssize_t>(after.size())
               ? 0
               : 1;
  });
  EXPECT_EQ(child.finish(), 0);
  EXPECT_EQ(child.screen().row_text(2), "drawn");
  EXPECT_EQ(child.screen().row_text(4), "still open");
}

// Standard streams that cannot take the screen as they are (open only for reading, or not
// blocking) are passed over for a descriptor of the console's own.
TEST(ConsoleOnTerminal, StandardStreamsThatCannotTakeTheScreenArePassedOver) {
  ConsoleChild child([](ConsoleChild&) {
    use_environment("xterm");
    const char* terminal = ttyname(STDIN_FILENO);
    if (terminal == nullptr) return 2;
    const int read_only = open(terminal, O_RDONLY | O_NOCTTY);
    const int non_blocking = open(terminal, O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (read_only < 0 || non_blocking < 0) return 2;
    dup2(read_only, STDIN_FILENO);
    dup2(read_only, STDOUT_FILENO);
    dup2(non_blocking, STDERR_FILENO);
    Console console;
    console.startup();
    console.screen().locate(3, 5);
    console.screen().print_line("own descriptor");
    console.show_cursor();
    console.hand_over();
    const int flags = fcntl(STDERR_FILENO, F_GETFL);
    return (flags & O_NONBLOCK) != 0 ? 0 : 1;
  });
  EXPECT_EQ(child.finish(), 0);
  EXPECT_EQ(child.screen().row_text(3), "    own descriptor");
}

TEST(ConsoleOnTerminal, ScreenTakesTheTerminalSize) {
  ConsoleChild child(
      [](ConsoleChild&) {
        use_environment("xterm");
        Console console;
        console.startup();
        ConsoleScreen& screen = console.screen();
        const bool sized = screen.rows() == 30 && screen.columns() == 40;
        screen.locate(30, 35);
        screen.write_text("corner");
        console.show_cursor();
        console.hand_over();
        return sized ? 0 : 1;
      },
      30, 40);
  EXPECT_EQ(child.finish(), 0);
  // The text ends on the bottom row: handing the terminal back below it scrolls once.
  EXPECT_EQ(child.screen().row_text(29), std::string(34, ' ') + "corner");
  EXPECT_EQ(child.screen().row_text(30), "");
  EXPECT_EQ(child.screen().cursor, (ScreenPosition{30, 1}));
}

// A dumb terminal gets no escapes: the screen goes to standard error as text at the end,
// each shutdown adding the rows not yet written.
TEST(ConsoleOnTerminal, DumbTerminalGetsPlainTextOnStandardError) {
  TempDir dir;
  const std::string err_file = (dir / "stderr").string();
  ConsoleChild child([&](ConsoleChild&) {
    use_environment("dumb");
    const int err = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(err, STDERR_FILENO);
    Console console;
    console.startup();
    ConsoleScreen& screen = console.screen();
    screen.set_colors(3, 0);
    screen.clear_screen();
    screen.locate(1, 3);
    screen.print_line("\xC9\xCD\xBB title ");
    screen.locate(3, 1);
    screen.print_line("third");
    console.present();
    // As a failed run ends: the cursor shown, the error line, then the hand-over, once.
    console.show_cursor();
    screen.end_line();
    screen.write_text("Error 5");
    console.show_cursor();
    console.hand_over();
    console.hand_over();
    return 0;
  });
  EXPECT_EQ(child.finish(), 0);
  EXPECT_EQ(child.raw(), "");
  EXPECT_EQ(testing::read_file(err_file), "  ╔═╗ title\n\nthird\n\nError 5\n");
}

// ---------------------------------------------------------------------------------------
// The program itself under strace, which makes its writes fail.

std::string repeat(std::string_view glyph, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += glyph;
  return text;
}

bool have_strace() { return std::system("strace -V >/dev/null 2>&1") == 0; }

struct WriteFaultCase {
  std::string name;
  std::string inject;  // strace's inject= expression for write
  bool screen_drawn;
};

class WriteFaults : public ::testing::TestWithParam<WriteFaultCase> {};

TEST_P(WriteFaults, NeverStopTheRun) {
  if (!have_strace()) GTEST_SKIP() << "strace is not installed";
  const WriteFaultCase& c = GetParam();
  TempDir dir;
  TempDir trace_dir;
  dir.write("MERIVOL.CFG", "list\r\nONE.DAT\r\nTWO.DAT\r\n");
  dir.write("ONE.DAT", "1");
  dir.write("TWO.DAT", "2");
  const std::string trace = (trace_dir / "trace").string();

  testing::ChildCommand command;
  command.program = "/usr/bin/strace";
  command.arguments = {"-f",          "-qq",         "-o", trace,
                       "-e",          "trace=write", "-e", "inject=write:" + c.inject,
                       MERIVOL_BINARY};
  command.working_directory = dir.path();
  const testing::TerminalRun run = testing::run_in_terminal(command);

  EXPECT_TRUE(run.exit.exited);
  EXPECT_EQ(run.exit.code, 0);
  EXPECT_EQ(dir.read("ONE.DAT"), "2");
  EXPECT_EQ(dir.read("TWO.DAT"), "1");
  EXPECT_FALSE(dir.exists("FILONE.TMP"));
  if (c.screen_drawn) {
    // The frame comes from the first write, the outcome from the last one.
    EXPECT_EQ(run.screen.row_text(3), std::string(17, ' ') + "╒" + repeat("═", 36) + "╕");
    EXPECT_NE(run.screen.row_text(5).find("Successful"), std::string::npos);
  } else {
    EXPECT_EQ(run.raw_bytes, "");
  }
}

INSTANTIATE_TEST_SUITE_P(Console, WriteFaults,
                         ::testing::Values(WriteFaultCase{"every_write_fails", "error=EIO", false},
                                           WriteFaultCase{"interrupted_writes_are_retried",
                                                          "error=EINTR:when=1+2", true}),
                         case_name);

// The screen of a whole run reaches the terminal in at most three writes.
TEST(ConsoleOnTerminal, WholeRunTakesAtMostThreeWrites) {
  if (!have_strace()) GTEST_SKIP() << "strace is not installed";
  TempDir dir;
  TempDir trace_dir;
  dir.write("MERIVOL.CFG", "list\r\nONE.DAT\r\nTWO.DAT\r\n");
  dir.write("ONE.DAT", "1");
  dir.write("TWO.DAT", "2");
  const std::string trace = (trace_dir / "trace").string();
  testing::ChildCommand command;
  command.program = "/usr/bin/strace";
  command.arguments = {"-f", "-qq", "-o", trace, "-e", "trace=write", MERIVOL_BINARY};
  command.working_directory = dir.path();
  const testing::TerminalRun run = testing::run_in_terminal(command);
  ASSERT_EQ(run.exit.code, 0);
  ASSERT_NE(run.screen.row_text(5).find("Successful"), std::string::npos);

  const std::string log = testing::read_file(trace);
  int writes = 0;
  for (std::size_t at = log.find("write("); at != std::string::npos;
       at = log.find("write(", at + 1)) {
    ++writes;
  }
  EXPECT_GE(writes, 1);
  EXPECT_LE(writes, 3) << log;
}

}  // namespace
}  // namespace merivol

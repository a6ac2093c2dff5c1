// The terminal driver's requests that each Unix makes in its own way, on a real
// pseudo-terminal: which descriptor is a master side, and settings that are set at once without
// throwing away what the user has typed ahead.
#include "console/terminal_requests-posix.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "support/case_names.h"

namespace merivol {
namespace {

// A new pseudo-terminal pair, closed at the end of the test.
class PseudoTerminal {
 public:
  PseudoTerminal() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    const char* name = ptsname(master_);
    if (name != nullptr) slave_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  }
  ~PseudoTerminal() {
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  bool opened() const { return master_ >= 0 && slave_ >= 0; }
  int master() const { return master_; }
  int slave() const { return slave_; }

 private:
  int master_ = -1;
  int slave_ = -1;
};

struct DescriptorCase {
  const char* name;
  // Opens the descriptor to ask about, with the terminal at hand; -1 when it cannot.
  std::function<int(const PseudoTerminal&)> open;
  bool master;
};

class MasterSide : public ::testing::TestWithParam<DescriptorCase> {};

TEST_P(MasterSide, IsToldFromEveryOtherDescriptor) {
  PseudoTerminal terminal;
  ASSERT_TRUE(terminal.opened());
  const int fd = GetParam().open(terminal);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(is_pseudo_terminal_master(fd), GetParam().master);
  if (fd != terminal.master() && fd != terminal.slave()) close(fd);
}

INSTANTIATE_TEST_SUITE_P(
    Descriptors, MasterSide,
    ::testing::Values(
        DescriptorCase{"Master", [](const PseudoTerminal& pty) { return pty.master(); }, true},
        DescriptorCase{"Slave", [](const PseudoTerminal& pty) { return pty.slave(); }, false},
        DescriptorCase{"SlaveOpenedAgain",
                       [](const PseudoTerminal& pty) {
                         const char* name = ttyname(pty.slave());
                         return name != nullptr ? open(name, O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
                       },
                       false},
        DescriptorCase{"Pipe",
                       [](const PseudoTerminal&) {
                         int ends[2];
                         if (pipe(ends) != 0) return -1;
                         close(ends[0]);
                         return ends[1];
                       },
                       false},
        DescriptorCase{"NullDevice",
                       [](const PseudoTerminal&) { return open("/dev/null", O_RDWR); }, false}),
    case_name);

TEST(TerminalSettings, NoTerminalHasNone) {
  const int fd = open("/dev/null", O_RDWR);
  ASSERT_GE(fd, 0);
  termios settings{};
  EXPECT_FALSE(read_terminal_settings(fd, settings));
  EXPECT_FALSE(set_terminal_settings(fd, settings));
  close(fd);
}

// The run holds echo with the keys typed ahead kept: they are the user's, for whatever reads
// the terminal after the run, and a set that waits or flushes would lose or hold them.
TEST(TerminalSettings, AreSetAtOnceAndKeepTheKeysTypedAhead) {
  PseudoTerminal terminal;
  ASSERT_TRUE(terminal.opened());
  termios users{};
  ASSERT_TRUE(read_terminal_settings(terminal.slave(), users));
  ASSERT_NE(users.c_lflag & ICANON, 0u);

  const std::string typed = "typed ahead\n";
  ASSERT_EQ(write(terminal.master(), typed.data(), typed.size()),
            static_cast<ssize_t>(typed.size()));
  // The line discipline takes typed keys in the background: wait until the line is there.
  pollfd line_typed{terminal.slave(), POLLIN, 0};
  ASSERT_EQ(poll(&line_typed, 1, 10'000), 1);
  termios ours = users;
  ours.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  ASSERT_TRUE(set_terminal_settings(terminal.slave(), ours));

  termios now{};
  ASSERT_TRUE(read_terminal_settings(terminal.slave(), now));
  EXPECT_EQ(now.c_lflag & ECHO, 0u);
  EXPECT_EQ(now.c_lflag & ICANON, users.c_lflag & ICANON);

  // Non-blocking: keys thrown away must fail the test, not hang it.
  const int flags = fcntl(terminal.slave(), F_GETFL);
  ASSERT_EQ(fcntl(terminal.slave(), F_SETFL, flags | O_NONBLOCK), 0);
  char line[64] = {};
  const ssize_t got = read(terminal.slave(), line, sizeof line);
  EXPECT_EQ(std::string(line, got > 0 ? static_cast<std::size_t>(got) : 0), typed);

  ASSERT_TRUE(set_terminal_settings(terminal.slave(), users));
  ASSERT_TRUE(read_terminal_settings(terminal.slave(), now));
  EXPECT_NE(now.c_lflag & ECHO, 0u);
}

}  // namespace
}  // namespace merivol

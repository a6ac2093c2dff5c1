/*
 * Checks that BreakKey turns SIGINT into a request flag while it watches, and gives the signal
 * back when stopped. The tests send real signals to their own process, and raise() returns only
 * after the handler has run, so the flag can be checked on the next line.
 */
#include "console/break_key.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>

namespace merivol {
namespace {

// Puts SIGINT's disposition back as the test found it.
class BreakKeyTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(sigaction(SIGINT, nullptr, &saved_), 0); }
  void TearDown() override { sigaction(SIGINT, &saved_, nullptr); }

  static void set_disposition(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
  }
  static void (*disposition())(int) {
    struct sigaction now {};
    sigaction(SIGINT, nullptr, &now);
    return now.sa_handler;
  }

  std::atomic<bool> request{false};

 private:
  struct sigaction saved_ {};
};

extern "C" void earlier_handler(int) {}

TEST_F(BreakKeyTest, InterruptSetsTheRequestAndEndsNothing) {
  BreakKey key;
  key.watch(request);
  raise(SIGINT);
  EXPECT_TRUE(request.load());
  // Cleared so that the second signal has to set it again, which shows that the handler outlasts
  // its first use.
  request = false;
  raise(SIGINT);
  EXPECT_TRUE(request.load());
}

TEST_F(BreakKeyTest, StopGivesBackThePreviousHandling) {
  set_disposition(earlier_handler);
  BreakKey key;
  key.watch(request);
  EXPECT_NE(disposition(), earlier_handler);
  key.stop();
  EXPECT_EQ(disposition(), earlier_handler);
  // earlier_handler does nothing, so this signal neither ends the test process nor sets the flag.
  raise(SIGINT);
  EXPECT_FALSE(request.load());
  key.stop();  // a second stop changes nothing
  EXPECT_EQ(disposition(), earlier_handler);
}

TEST_F(BreakKeyTest, AnIgnoredInterruptStaysIgnored) {
  set_disposition(SIG_IGN);
  BreakKey key;
  key.watch(request);
  raise(SIGINT);
  EXPECT_FALSE(request.load());
  EXPECT_EQ(disposition(), SIG_IGN);
}

}  // namespace
}  // namespace merivol

#pragma once

#include <signal.h>

#include <atomic>

namespace merivol {

// The break key is the terminal's interrupt key (Ctrl+C): its SIGINT sets a break request
// and ends nothing by itself. The request is acted on by whoever clears it.
class BreakKey {
 public:
  BreakKey() = default;
  ~BreakKey() { stop(); }
  BreakKey(const BreakKey&) = delete;
  BreakKey& operator=(const BreakKey&) = delete;

  // From now on SIGINT sets `request`, unless SIGINT was ignored. Only one watch can be
  // active in the process.
  void watch(std::atomic<bool>& request);
  // Gives SIGINT back the handling it had before watch().
  void stop();

 private:
  bool watching_ = false;
  struct sigaction previous_ {};
};

}  // namespace merivol

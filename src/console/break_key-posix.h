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
  // From now on SIGINT sets no request and ends nothing. The handler stays until the process
  // ends, which gives SIGINT back to the system: at the end of a run that costs no call, and
  // a Ctrl+C in its last moments changes nothing.
  void disconnect();

 private:
  bool watching_ = false;
  struct sigaction previous_ {};
};

}  // namespace merivol

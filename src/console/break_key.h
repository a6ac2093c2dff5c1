#pragma once

#include <atomic>

namespace merivol {

// The break key: pressing it sets a break request and ends nothing by itself; the request is
// acted on by whoever clears it. On Linux it is the terminal's interrupt key (Ctrl+C, SIGINT);
// on Windows Ctrl+Break, and Ctrl+C as well (see console/console_events.h). One
// implementation per host (break_key-posix.cpp, break_key-win32.cpp).
class BreakKey {
 public:
  BreakKey() = default;
  ~BreakKey() { stop(); }
  BreakKey(const BreakKey&) = delete;
  BreakKey& operator=(const BreakKey&) = delete;

  // From now on the key sets `request`, unless whoever started us had it ignored. Only one
  // watch can be active in the process.
  void watch(std::atomic<bool>& request);
  // Gives the key back the handling it had before watch().
  void stop();
  // From now on the key sets no request and ends nothing, until the process ends. Where
  // giving the key back costs a system call at the very end of a run (Linux), this is what
  // the end does instead, and a key pressed in its last moments changes nothing.
  void disconnect();

 private:
  bool watching_ = false;
};

}  // namespace merivol

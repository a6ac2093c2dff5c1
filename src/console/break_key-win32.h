#pragma once

#include <atomic>

namespace merivol {

// The break key is Ctrl+Break, and Ctrl+C as well (see console/console_events.h): the
// console's event sets a break request and ends nothing by itself. The request is acted on
// by whoever clears it.
class BreakKey {
 public:
  BreakKey() = default;
  ~BreakKey() { stop(); }
  BreakKey(const BreakKey&) = delete;
  BreakKey& operator=(const BreakKey&) = delete;

  // From now on the two keys set `request`. Only one watch can be active in the process.
  void watch(std::atomic<bool>& request);
  // Leaves the two keys to the handling they had before watch().
  void stop();

 private:
  bool watching_ = false;
};

}  // namespace merivol

#pragma once

// The in-process seam of the POSIX file services: while a SystemCallFaults lives, every entry
// of the table of files/system_calls-posix.h counts its calls, and the calls a test chose fail
// with the errno it chose, or are preceded by what the test does there (another process's
// move between two calls of a rename, say). The other calls are the real ones. Not for two
// threads at once.

#include <errno.h>

#include <array>
#include <functional>
#include <vector>

namespace merivol::testing {

enum class Call {
  kRenameNoReplace,
  kRenameat,
  kLinkat,
  kUnlinkat,
  kMknodat,
  kOpenat,
  kOpenEntry,
  kFstatat,
  kFstat,
  kReadlinkat,
  kFlock,
  kFsync,
  kClose,
};
inline constexpr int kCallKinds = static_cast<int>(Call::kClose) + 1;

const char* name_of(Call call);

class SystemCallFaults {
 public:
  SystemCallFaults();
  ~SystemCallFaults();
  SystemCallFaults(const SystemCallFaults&) = delete;
  SystemCallFaults& operator=(const SystemCallFaults&) = delete;

  // Call `k` (from 1) of `call` fails with `error`, changing nothing; every one when k is 0.
  void fail(Call call, int error, int k = 0);
  // Just before call `k` of `call` (every one when k is 0), `action` runs.
  void before(Call call, int k, std::function<void()> action);
  // How many calls of `call` were made so far.
  int count(Call call) const;

 private:
  struct Fault {
    Call call;
    int k;
    int error;
    std::function<void()> action;
  };
  static bool fails_now(Call call);
  template <typename Pointer>
  friend struct Entry;

  std::array<int, kCallKinds> counts_{};
  std::vector<Fault> faults_;
};

}  // namespace merivol::testing

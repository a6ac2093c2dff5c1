#pragma once

// The in-process seam of the POSIX file services: while a SystemCallFaults lives, every entry
// of the table of files/system_calls-posix.h counts its calls, and the calls a test chose fail
// with the errno it chose, or are preceded by what the test does there (another process's
// move between two calls of a rename, say). The other calls are the real ones. Not for two
// threads at once.

#include <errno.h>

#include <sys/stat.h>

#include <array>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace merivol::testing {

enum class Call {
  kRenameNoReplace,
  kRenameat,
  kLinkat,
  kUnlinkat,
  kMknodat,
  kMkdirat,
  kOpenat,
  kOpenEntry,
  kFstatat,
  kFstat,
  kFreshStatus,
  kOnClaimingShare,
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
  // Every directory is taken to lie on a share whose steps claim their new names, so that the
  // share lock is made there.
  void shared_views();
  // A stale view, as a FUSE mount of a share gives one for a second or more after a change made
  // through another mount: every fstatat of a name answers what it answered first, while
  // fresh_status and opens see the file system as it is.
  void stale_view();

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
  bool shared_views_ = false;
  bool stale_view_ = false;
  std::map<std::tuple<int, std::string, int>, std::pair<int, struct stat>> seen_;
  std::vector<Fault> faults_;
};

}  // namespace merivol::testing

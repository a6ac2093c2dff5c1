/*
 * Puts counting wrappers into the table that system_calls() gives, and restores the real entries
 * on destruction. A wrapper asks fails_now, which counts the call, runs the actions due and looks
 * for a due fault; the wrapper then returns -1 with errno set or goes on to the real call. Table
 * entries are plain function pointers without an object, so they reach the counts and faults
 * through `active`. The fstatat and on_shared_view entries are written out because they can also
 * answer from stale_view_ and shared_views_.
 */
#include "support/system_call_faults.h"

#include <stdexcept>

#include "files/system_calls-posix.h"

namespace merivol::testing {
namespace {

// The one living object, or null; wrappers called while it is null go straight to the real calls.
SystemCallFaults* active = nullptr;

}  // namespace

// One counting entry for each member of the table, of the member's own type.
template <typename Pointer>
struct Entry;

// Takes the result and parameter types out of the member pointer, so that call has exactly the
// signature its table entry needs.
template <typename Result, typename... Arguments>
struct Entry<Result (*SystemCalls::*)(Arguments...)> {
  template <Call kCall, auto kMember>
  static Result call(Arguments... arguments) {
    if (active != nullptr && SystemCallFaults::fails_now(kCall)) return static_cast<Result>(-1);
    return (real_system_calls().*kMember)(arguments...);
  }
};

template <Call kCall, auto kMember>
constexpr auto counted = &Entry<decltype(kMember)>::template call<kCall, kMember>;

const char* name_of(Call call) {
  // Indexed by the value of Call, so both orders must agree; "on_shared_view" stands for
  // kOnClaimingShare.
  constexpr const char* kNames[kCallKinds] = {
      "rename_no_replace", "renameat", "linkat",       "unlinkat",
      "mknodat",           "mkdirat",  "openat",       "open_entry",
      "fstatat",           "fstat",    "fresh_status", "on_shared_view",
      "readlinkat",        "flock",    "fsync",        "close"};
  return kNames[static_cast<int>(call)];
}

bool SystemCallFaults::fails_now(Call call) {
  // Needs a living object, which callers check first. The number is kept in a local because an
  // action may itself make counted calls.
  const int k = ++active->counts_[static_cast<std::size_t>(call)];
  // After fail(Call::kOpenat, EIO, 2) the first openat is not due, the second is and the third is
  // not.
  auto due = [&](const Fault& fault) {
    return fault.call == call && (fault.k == 0 || fault.k == k);
  };
  // What happens meanwhile comes first; by index and by copy, as an action may add faults.
  for (std::size_t index = 0; index < active->faults_.size(); ++index) {
    const Fault fault = active->faults_[index];
    if (fault.action && due(fault)) fault.action();
  }
  // The first due fault in order of adding wins, including one that an action has just added for
  // this very call. errno is set after the actions, so their own calls cannot overwrite it.
  for (const Fault& fault : active->faults_) {
    if (fault.action || !due(fault)) continue;
    errno = fault.error;
    return true;
  }
  return false;
}

SystemCallFaults::SystemCallFaults() {
  // Thrown before anything is changed, so the first object stays in force.
  if (active != nullptr) throw std::logic_error("one SystemCallFaults at a time");
  active = this;
  SystemCalls& calls = system_calls();
  calls.rename_no_replace = counted<Call::kRenameNoReplace, &SystemCalls::rename_no_replace>;
  calls.renameat = counted<Call::kRenameat, &SystemCalls::renameat>;
  calls.linkat = counted<Call::kLinkat, &SystemCalls::linkat>;
  calls.unlinkat = counted<Call::kUnlinkat, &SystemCalls::unlinkat>;
  calls.mknodat = counted<Call::kMknodat, &SystemCalls::mknodat>;
  calls.mkdirat = counted<Call::kMkdirat, &SystemCalls::mkdirat>;
  calls.openat = counted<Call::kOpenat, &SystemCalls::openat>;
  calls.open_entry = counted<Call::kOpenEntry, &SystemCalls::open_entry>;
  calls.fstatat = [](int directory, const char* name, struct stat* status, int flags) {
    // Comes before the remembered answers, so calls answered from seen_ are counted and can fail
    // too.
    if (active != nullptr && SystemCallFaults::fails_now(Call::kFstatat)) return -1;
    if (active == nullptr || !active->stale_view_) {
      return real_system_calls().fstatat(directory, name, status, flags);
    }
    const auto key = std::make_tuple(directory, std::string(name), flags);
    auto seen = active->seen_.find(key);
    if (seen == active->seen_.end()) {
      struct stat found {};
      const int result = real_system_calls().fstatat(directory, name, &found, flags);
      // Failures are remembered as well: a name first answered with ENOENT stays missing here even
      // after it is created.
      seen = active->seen_.emplace(key, std::make_pair(result == 0 ? 0 : errno, found)).first;
    }
    if (seen->second.first != 0) {
      errno = seen->second.first;
      return -1;
    }
    *status = seen->second.second;
    return 0;
  };
  calls.fstat = counted<Call::kFstat, &SystemCalls::fstat>;
  calls.fresh_status = counted<Call::kFreshStatus, &SystemCalls::fresh_status>;
  calls.on_shared_view = [](int directory) {
    if (active != nullptr && SystemCallFaults::fails_now(Call::kOnClaimingShare)) return -1;
    // A scripted fault has already had its turn, so it wins over shared_views_.
    if (active != nullptr && active->shared_views_) return 1;
    return real_system_calls().on_shared_view(directory);
  };
  calls.readlinkat = counted<Call::kReadlinkat, &SystemCalls::readlinkat>;
  calls.flock = counted<Call::kFlock, &SystemCalls::flock>;
  calls.fsync = counted<Call::kFsync, &SystemCalls::fsync>;
  calls.close = counted<Call::kClose, &SystemCalls::close>;
}

SystemCallFaults::~SystemCallFaults() {
  system_calls() = real_system_calls();
  active = nullptr;
}

void SystemCallFaults::fail(Call call, int error, int k) {
  // The empty action is what marks the entry as a fault.
  faults_.push_back({call, k, error, {}});
}

void SystemCallFaults::before(Call call, int k, std::function<void()> action) {
  // `action` must hold a callable; an empty one would turn the entry into a fault with errno 0.
  faults_.push_back({call, k, 0, std::move(action)});
}

int SystemCallFaults::count(Call call) const { return counts_[static_cast<std::size_t>(call)]; }

void SystemCallFaults::shared_views() { shared_views_ = true; }

// Answers are remembered from the first fstatat after this call; earlier ones leave nothing in
// seen_.
void SystemCallFaults::stale_view() { stale_view_ = true; }

}  // namespace merivol::testing

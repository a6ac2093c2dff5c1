#pragma once

#include <cstdint>
#include <utility>

#include "errors/error_code.h"

// A failure is a value: what failed (the code), from where it was called (the call site), and
// the host's own number for it. A file service or a console operation raises it and knows
// nothing of call sites; the run sequence names the site of each call with at(), and the
// failure raised inside that call carries it.
namespace merivol {

// The number of the call site in the run sequence from which an operation was called.
using ProgramCounter = std::uint32_t;

// The host's own number for a failure (errno, GetLastError(), DOS's error code), or
// kNoHostError when the program refused by itself: a bad name, a number that is not open.
using HostError = std::int32_t;
inline constexpr HostError kNoHostError = 0;

// The failure that ends a run. Only the code and the call site reach the error line; the
// host's number is there for the tests and for merivol-recover's messages. A failure raised
// outside every call site has site 0.
struct RunTimeError {
  ErrorCode code;
  ProgramCounter program_counter = 0;
  HostError host_error = kNoHostError;
  friend constexpr bool operator==(const RunTimeError&, const RunTimeError&) = default;
};

// The call site whose operation is running. The run sequence has one flow of control, so one
// value serves; at() sets it for the length of one call and puts the outer one back after it.
class CallSiteScope {
 public:
  explicit CallSiteScope(ProgramCounter pc) : outer_(current_) { current_ = pc; }
  ~CallSiteScope() { current_ = outer_; }
  CallSiteScope(const CallSiteScope&) = delete;
  CallSiteScope& operator=(const CallSiteScope&) = delete;

  static ProgramCounter current() { return current_; }

 private:
  inline static ProgramCounter current_ = 0;
  ProgramCounter outer_;
};

// Runs one operation on behalf of call site `pc`: a failure raised in it names the site.
template <typename Operation>
decltype(auto) at(ProgramCounter pc, Operation&& operation) {
  const CallSiteScope site(pc);
  return std::forward<Operation>(operation)();
}

// Raises the failure `code` of the operation that is running, at the call site in force. It
// does not come back. How it travels is the host's: a hosted build throws the RunTimeError
// to the fatal error report (errors/raise-hosted.cpp).
[[noreturn]] void raise(ErrorCode code, HostError host_error = kNoHostError);

}  // namespace merivol

#include <cstdlib>

#include "errors/failure.h"
#include "errors/failure_report-dos.h"

namespace merivol {
namespace {

FailureReport fatal_error_report = nullptr;

}  // namespace

void send_failures_to(FailureReport report) { fatal_error_report = report; }

// The stack of the failed operation is left behind: the report ends the process.
void raise(ErrorCode code, HostError host_error) {
  if (fatal_error_report != nullptr) {
    fatal_error_report(RunTimeError{code, CallSiteScope::current(), host_error});
  }
  // Before the process frame is set up there is nothing to report on: the end, with code 0.
  std::exit(0);
}

}  // namespace merivol

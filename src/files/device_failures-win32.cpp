#include "files/device_failures.h"

#include <windows.h>

namespace merivol {
namespace {

// One error mode per process.
UINT previous_error_mode = 0;
bool error_mode_changed = false;

// A drive that is not ready, a missing disk or a failing device reports its failure to the
// call at once, instead of the system asking the user to retry, cancel or ignore.
constexpr UINT kNeverPrompt = SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX;

}  // namespace

void DeviceFailureHandling::begin() {
  previous_error_mode = GetErrorMode();
  SetErrorMode(previous_error_mode | kNeverPrompt);
  error_mode_changed = true;
}

void DeviceFailureHandling::end() {
  if (error_mode_changed) SetErrorMode(previous_error_mode);
  error_mode_changed = false;
}

}  // namespace merivol

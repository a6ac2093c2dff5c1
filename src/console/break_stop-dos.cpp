/*
 * Ends a run on a break through a registered function.
 */
#include <cstdlib>

#include "console/break_stop-dos.h"
#include "console/break_stop.h"

namespace merivol {
namespace {

BreakEnd normal_end = nullptr;

}  // namespace

void send_break_stops_to(BreakEnd end) { normal_end = end; }

void stop_for_break() {
  if (normal_end != nullptr) normal_end();
  // With no end registered yet, this keeps the [[noreturn]] promise.
  std::exit(0);
}

}  // namespace merivol

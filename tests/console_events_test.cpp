// What the program does with each event a Windows console sends it.
#include "console/console_events.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "support/case_names.h"

namespace merivol {
namespace {

// One console event number with the handling it must get.
struct EventCase {
  const char* name;
  unsigned long event;  // as the console numbers it
  ConsoleEventHandling handling;
};

class ConsoleEvent : public ::testing::TestWithParam<EventCase> {};

// Only the returned decision is checked; no event is raised and no handler is installed.
TEST_P(ConsoleEvent, IsHandledAsDecided) {
  EXPECT_EQ(handling_of_console_event(GetParam().event), GetParam().handling);
}

// Numbers 3 and 4 lie in the gap between 2 and 5, and 7 lies just past 6. A decision made by
// range, such as treating 2 to 6 alike, would pass the named events and fail on these.
INSTANTIATE_TEST_SUITE_P(
    Events, ConsoleEvent,
    ::testing::Values(EventCase{"CtrlC", 0, ConsoleEventHandling::kBreakRequest},
                      EventCase{"CtrlBreak", 1, ConsoleEventHandling::kBreakRequest},
                      EventCase{"ConsoleClosed", 2, ConsoleEventHandling::kHeldUntilHandedOver},
                      EventCase{"Logoff", 5, ConsoleEventHandling::kHeldUntilHandedOver},
                      EventCase{"Shutdown", 6, ConsoleEventHandling::kHeldUntilHandedOver},
                      EventCase{"UnusedNumber3", 3, ConsoleEventHandling::kSystemDefault},
                      EventCase{"UnusedNumber4", 4, ConsoleEventHandling::kSystemDefault},
                      EventCase{"UnknownNumber7", 7, ConsoleEventHandling::kSystemDefault}),
    case_name);

}  // namespace
}  // namespace merivol

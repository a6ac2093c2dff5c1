/*
 * Checks whether the program may start, sets up the console and files, and runs the sequence once.
 * Help, version and a refused start return 0 before the console is set up; after that, a normal
 * finish, a break and a run-time error all leave through ProcessEnd.
 */
#include "app/run_sequence.h"
#include "app/status_screen.h"
#include "console/break_stop.h"
#include "console/console.h"
#include "files/device_failures.h"
#include "files/system_file_services.h"
#include "process/command_line.h"
#include "process/process_end.h"
#include "process/standard_output.h"
#include "process/start_checks.h"
#include "process/termination.h"
#include "process/usage.h"

int main(int argc, char** argv) {
  using namespace merivol;
  // Before the first write: a reader of standard output that has gone away ends nothing.
  DeviceFailureHandling device_failures;
  device_failures.begin();
  if (answer_help_or_version(host_option_word(argc, argv))) return 0;

  if (const auto refusal = start_refusal_on_this_host()) {
    write_standard_output(*refusal);
    return 0;
  }

  hold_termination_signals();
  Console console;
  console.startup();
  break_on_termination_signal(console.screen());
  SystemFileServices files;
  ProcessEnd end{console, files, device_failures};

  StatusScreen status_screen{console.screen(), console};
  try {
    run_sequence(host_command_tail(argc, argv), files, status_screen);
  } catch (const BreakStop&) {
    // Neither call in these handlers returns, so the last line is reached only after a normal
    // finish.
    end.end_program();
  } catch (const RunTimeError& error) {
    end.fatal_error(error);
  }
  end.end_program();
}

// The DOS program's main, which the start-up code (dos/start.S) calls once the start checks
// have passed. A failure and a break leave the run sequence by the process end itself, which
// ends the process: there are no exceptions to carry them to a frame.
#include "app/run_sequence.h"
#include "app/status_screen.h"
#include "console/break_stop-dos.h"
#include "console/console.h"
#include "errors/failure_report-dos.h"
#include "files/device_failures.h"
#include "files/system_file_services.h"
#include "process/command_line.h"
#include "process/process_end.h"

namespace merivol {
namespace {

ProcessEnd* process_end = nullptr;

void end_with_error_line(const RunTimeError& error) { process_end->fatal_error(error); }

void end_normally() { process_end->end_program(); }

}  // namespace
}  // namespace merivol

int main() {
  using namespace merivol;
  // Taken first: the command tail lies in the PSP, where DOS would also put what a directory
  // search finds.
  const std::string command_tail = host_command_tail(0, nullptr);
  Console console;
  console.startup();
  DeviceFailureHandling device_failures;
  device_failures.begin();
  SystemFileServices files;
  ProcessEnd end{console, files, device_failures};
  process_end = &end;
  send_failures_to(end_with_error_line);
  send_break_stops_to(end_normally);

  StatusScreen status_screen{console.screen(), console};
  run_sequence(command_tail, files, status_screen);
  end.end_program();
}

/*
 * Runs the recovery program from command line to exit status. The tail is parsed first; help,
 * version and usage errors are answered at once, and only the other two kinds reach run_recovery,
 * with the system's file services and an output that writes to the standard streams.
 */
#include <string>

#include "files/device_failures.h"
#include "files/system_file_services.h"
#include "process/command_line.h"
#include "process/standard_output.h"
#include "recover/recover_command.h"
#include "recover/recover_texts.h"
#include "recover/recovery_run.h"

namespace {

using namespace merivol;
using namespace merivol::recover;

class StandardStreams final : public RecoverOutput {
 public:
  // The newline is joined on first, so text and line end go out in one call.
  void line(std::string_view text) override { write_standard_output(std::string(text) + "\n"); }
  void error(std::string_view text) override { write_standard_error(std::string(text) + "\n"); }
};

}  // namespace

int main(int argc, char** argv) {
  // Before the first write: a reader of standard output that has gone away ends nothing.
  DeviceFailureHandling device_failures;
  device_failures.begin();
  const RecoverCommand command = parse_recover_command(host_command_tail(argc, argv));
  switch (command.kind) {
    case RecoverCommand::Kind::kHelp:
      write_standard_output(recover_usage_text());
      return kSetWhole;
    case RecoverCommand::Kind::kVersion:
      write_standard_output(recover_version_text());
      return kSetWhole;
    case RecoverCommand::Kind::kBadUsage:
      write_standard_error("merivol-recover: " + command.problem +
                           "\nTry: merivol-recover --help\n");
      return kBadInput;
    // Both go on: run_recovery gets the whole command and so can tell them apart.
    case RecoverCommand::Kind::kRecover:
    case RecoverCommand::Kind::kList:
      break;
  }

  SystemFileServices files;
  StandardStreams output;
  const int status = run_recovery(command, files, output);
  // Files are closed while the device-failure handling is still in force.
  files.close_all();
  device_failures.end();
  return status;
}

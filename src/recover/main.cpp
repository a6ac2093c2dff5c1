#include <algorithm>
#include <string>

#include "files/device_failures.h"
#include "files/system_file_services.h"
#include "process/command_line.h"
#include "process/standard_output.h"
#include "recover/recover_command.h"
#include "recover/recover_texts.h"
#include "recover/recovery_run.h"
#include "recover/wrapped_lines.h"

namespace {

using namespace merivol;
using namespace merivol::recover;

// On a terminal or console, a line is broken at blanks before the column where the terminal
// would cut a word; one column is left free, since a console moves to the next row once a row
// is full and the line ending would then leave an empty row. Files and pipes get whole lines,
// and so does --list, whose lines are for a script.
std::string rows_for(std::string_view text, std::size_t columns) {
  std::string rows;
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    for (const std::string& row :
         wrapped_lines(text.substr(start, end - start), columns > 1 ? columns - 1 : 0)) {
      rows.append(row).append("\n");
    }
    start = end + 1;
  }
  return rows;
}

class StandardStreams final : public RecoverOutput {
 public:
  explicit StandardStreams(bool wrapped)
      : output_columns_(wrapped ? standard_output_columns() : 0),
        error_columns_(wrapped ? standard_error_columns() : 0) {}
  void line(std::string_view text) override {
    write_standard_output(rows_for(text, output_columns_));
  }
  void error(std::string_view text) override {
    write_standard_error(rows_for(text, error_columns_));
  }

 private:
  std::size_t output_columns_;
  std::size_t error_columns_;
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
    case RecoverCommand::Kind::kRecover:
    case RecoverCommand::Kind::kList:
      break;
  }

  SystemFileServices files{ShareLocks::kEverywhere};
  StandardStreams output(command.kind != RecoverCommand::Kind::kList);
  const int status = run_recovery(command, files, output);
  files.close_all();
  device_failures.end();
  return status;
}

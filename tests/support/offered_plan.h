#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "support/screen_snapshot.h"

namespace merivol::testing {

// What merivol-recover's report offers for one mode, read from its lines as a user reads them.
struct OfferedPlan {
  enum class Kind {
    kAbsent,      // no line of the report names the mode
    kCommands,    // a heading and the commands below it
    kNotWritten,  // the heading says its commands cannot be written for the shell
    kRefused,     // "--finish cannot be done: ..."
  };
  Kind kind = Kind::kAbsent;
  std::string line;                   // the report's line that names the mode
  std::vector<std::string> commands;  // as shown, with their indentation
};

// The plan of `option` ("--finish", "--undo") in the report's `lines`: the heading that begins
// with the option and, when it ends in a colon, the indented lines that follow it.
OfferedPlan offered_plan(const std::vector<std::string>& lines, std::string_view option);

// The rows of a screen, as lines.
std::vector<std::string> rows_of(const ScreenSnapshot& screen);

// The lines of a program's output, without their ends (LF or CR LF).
std::vector<std::string> lines_of(std::string_view text);

const char* kind_name(OfferedPlan::Kind kind);

}  // namespace merivol::testing

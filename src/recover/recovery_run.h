#pragma once

#include <string_view>

#include "files/file_services.h"
#include "recover/recover_command.h"

namespace merivol::recover {

// The exit status says how the set stands at the end.
// The set is whole when FILONE.TMP is free and every listed name holds a file.
inline constexpr int kSetWhole = 0;     // whole, at the start or once put right
inline constexpr int kSetNotWhole = 1;  // not whole: a report of a stopped rotation, a mode that
                                        // refused or stopped, or a listed name still missing
inline constexpr int kBadInput = 2;     // a bad command line or an unreadable configuration file
// --list: the names printed, or one that cannot be printed on a line of its own; else as above.
inline constexpr int kListed = 0;
inline constexpr int kNotListed = 1;

// Where the lines go: the report and every rename done to standard output, errors to
// standard error.
class RecoverOutput {
 public:
  virtual ~RecoverOutput() = default;
  virtual void line(std::string_view text) = 0;
  virtual void error(std::string_view text) = 0;
};

// Reads the configuration file, reads where the rotation stopped from the names, and
// reports it or carries out `command.mode`. Returns the exit status.
int run_recovery(const RecoverCommand& command, FileServices& files, RecoverOutput& output);

}  // namespace merivol::recover

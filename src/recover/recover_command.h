#pragma once

#include <string>
#include <string_view>

#include "process/host.h"
#include "recover/recovery_plan.h"

namespace merivol::recover {

// What the command tail asks for. Options come first, each a word of its own; the rest of the
// tail names the configuration file exactly as merivol's tail does (leading blanks dropped,
// MERIVOL.CFG when nothing is left). "--" ends the options; on Windows "/?" asks for help.
// kList prints the names a run of merivol with that file would rotate, for scripts.
struct RecoverCommand {
  enum class Kind { kRecover, kList, kHelp, kVersion, kBadUsage };
  Kind kind = Kind::kRecover;
  Mode mode = Mode::kReport;
  // --clear-share-lock: a share lock left in a directory of the names is removed first, once
  // no run of this machine holds them (files/set_directories.h).
  bool clear_share_lock = false;
  std::string config_name;
  std::string problem;  // for kBadUsage: what is wrong, for the error line
};

RecoverCommand parse_recover_command(std::string_view command_tail, Host host = this_host());

}  // namespace merivol::recover

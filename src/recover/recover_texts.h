#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "errors/error_code.h"
#include "process/host.h"
#include "recover/chain_state.h"
#include "recover/recovery_plan.h"

// Every text merivol-recover writes, in one place.
namespace merivol::recover {

std::string_view recover_usage_text(Host host = this_host());
std::string_view recover_version_text();

// Why --list prints nothing: the name listed at `position` (from 1) holds a line feed.
std::string unlistable_name_text(int position, std::string_view config_name);

// `name` as one word of a command of the host's shell: as it is when that is safe, else in
// single quotes (a POSIX shell) or double quotes (cmd).
std::string shell_word(std::string_view name, Host host = this_host());

// The command a person could type for the action: "mv -n 'a b' FILONE.TMP", or on Windows
// "move /-Y "a b" FILONE.TMP".
std::string command_for(const Action& action, const ChainNames& names, Host host = this_host());

// "new name in use (error 58)".
std::string failure_text(ErrorCode code);

// The lines that say where the rotation stopped and what each name holds now.
std::vector<std::string> state_lines(const ChainState& state, const ChainNames& names,
                                     std::string_view config_name);

// Why the names fit no moment of the chain.
std::string puzzle_text(const ChainState& state, const ChainNames& names);

// Why a plan cannot be carried out.
std::string obstacle_text(const Obstacle& obstacle, const Plan& plan, const ChainNames& names);

// The one-line result of a plan carried out in full.
std::string done_text(Mode mode, int n, std::string_view config_name);

// Why the set could not be held against other runs and recoveries.
std::string set_not_held_text(ErrorCode code, bool as_root);

// What a refusal as "access denied" means when the process runs as root, and what to do; empty
// otherwise.
std::string root_refusal_note(ErrorCode code, bool as_root);

// Why a removal that put a cut-off step right can no longer be made.
std::string no_longer_removable_text(const Action& action, const ChainNames& names);

// The note on a listed name that is missing while nothing needs recovering.
std::string missing_name_note(const ChainNames& names, int name);

// What the report says when FILONE.TMP is not in `directory` (the current one) and a listed
// name is missing: the set is not whole, and where else to look.
std::vector<std::string> not_whole_lines(const ChainNames& names, std::string_view directory);

}  // namespace merivol::recover

#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "errors/error_code.h"
#include "errors/failure.h"
#include "process/host.h"
#include "recover/chain_state.h"
#include "recover/recovery_plan.h"

// Every text merivol-recover writes, in one place.
namespace merivol::recover {

std::string_view recover_usage_text(Host host = this_host());
std::string_view recover_version_text();

// Why --list prints nothing: the name listed at `position` (from 1) holds a line feed.
std::string unlistable_name_text(int position, std::string_view config_name);

// `name` as one word of a command of the host's shell. For sh, bash and zsh: as it is when all
// three take it as itself, else in single quotes; a name that a terminal cannot show as it is
// (see unwritable_reason) in the $'...' form that bash and zsh read. For cmd: in double quotes.
std::string shell_word(std::string_view name, Host host = this_host());

// `name` as --list prints it, for a script's eval rather than a person's eyes: as shell_word
// does, but in single quotes where shell_word would use the $'...' form, which dash does not
// read. Every byte stays as it is.
std::string listed_word(std::string_view name, Host host = this_host());

// Why `name` cannot be written as a word that every shell of the host takes back unchanged, on
// the command line and (cmd) in a batch file, when it cannot: "holds %, which ..."; empty when
// it can.
std::string unwritable_reason(std::string_view name, Host host = this_host());

// `name` as a word of a command of the host's shell that takes it as a file name: as
// shell_word writes it, and for sh, bash and zsh a name that begins with "-" as "./-name", which
// no command reads as an option or as standard input ("-").
std::string command_word(std::string_view name, Host host = this_host());

// The command a person could type for the action: "mv -n 'a b' FILONE.TMP", or on Windows
// "move /-Y "a b" "FILONE.TMP"".
std::string command_for(const Action& action, const ChainNames& names, Host host = this_host());

// The report's lines for the plan of `mode`: `heading` (which ends in a colon) and one command
// a line, indented; or, when a name of the plan cannot be written for the host's shell, one
// line that says so and names the mode that makes the renames itself.
std::vector<std::string> plan_lines(Mode mode, std::string_view heading, const Plan& plan,
                                    const ChainNames& names, Host host = this_host());

// "new name in use (error 58)".
std::string failure_text(ErrorCode code);
// The same with the host's own words for its cause, when it gave a number for it:
// "file not found (error 53: No such file or directory)".
std::string failure_text(const RunTimeError& failure);

// The lines that say where the rotation stopped and what each name holds now.
std::vector<std::string> state_lines(const ChainState& state, const ChainNames& names,
                                     std::string_view config_name);

// Why the names fit no moment of the chain, and for a FILONE.TMP of no run of this list, what
// to look at and what to do.
std::string puzzle_text(const ChainState& state, const ChainNames& names, Host host = this_host());

// The lines after puzzle_text: the names as they are, or each reading that fits with what each
// name holds then and what --finish and --undo would do from it; and what to do.
std::vector<std::string> puzzle_lines(const ChainState& state, const ChainNames& names,
                                      std::string_view config_name, Host host = this_host());

// Why a plan cannot be carried out.
std::string obstacle_text(const Obstacle& obstacle, const Plan& plan, const ChainNames& names);

// The one-line result of a plan carried out in full.
std::string done_text(Mode mode, int n, std::string_view config_name);

// Why the set could not be held against other runs and recoveries.
std::string set_not_held_text(const RunTimeError& failure, bool as_root);
// Why the names cannot be held: the share lock `lock_path` is in one of their directories.
// No full stop; share_lock_advice is what to do.
std::string share_lock_text(std::string_view lock_path);
std::string share_lock_advice(std::string_view config_name, Host host = this_host());
// Why --clear-share-lock did not remove it: it is not an empty directory.
std::string share_lock_not_cleared_text();
// The share lock --clear-share-lock removed.
std::string share_lock_cleared_text(std::string_view lock_path);

// What a refusal as "access denied" means when the process runs as root, and what to do; empty
// otherwise.
std::string root_refusal_note(ErrorCode code, bool as_root);

// Why a removal that put a cut-off step right can no longer be made.
std::string no_longer_removable_text(const Action& action, const ChainNames& names);

// The note on a listed name that is missing while nothing needs recovering.
std::string missing_name_note(const ChainNames& names, int name);

// What follows "lists fewer than two files": that lines end in CR, and how to mend a list whose
// lines end in LF alone, which is read as one line; no full stop. `config_name` is the list's
// name as given.
std::string line_endings_hint(std::string_view config_name, Host host = this_host());

// What the report says when FILONE.TMP is not in `directory` (the current one) and a listed
// name is missing: the set is not whole, and where else to look.
std::vector<std::string> not_whole_lines(const ChainNames& names, std::string_view directory);

}  // namespace merivol::recover

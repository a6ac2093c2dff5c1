#include "recover/recovery_run.h"

#include <optional>
#include <string>
#include <vector>

#include "app/file_list.h"
#include "app/rename_chain.h"
#include "errors/failure.h"
#include "files/file_names.h"
#include "files/name_lookup.h"
#include "files/others_reach.h"
#include "files/step_traces.h"
#include "recover/chain_state.h"
#include "recover/held_signals.h"
#include "recover/recover_texts.h"

namespace merivol::recover {
namespace {

// A name that could not be looked up, and why.
struct LookUpFailure {
  std::string name;
  std::string why;
};

ChainName look_up(std::string_view name) {
  ChainName looked_up;
  looked_up.name = std::string(name);
  looked_up.usable = !is_bad_rename_name(name);
  if (looked_up.usable) {
    try {
      looked_up.now = look_up_name(name);
      looked_up.now.entry = entry_identity(name);
      looked_up.may_be_claim = looked_up.now.empty_file && may_be_a_claim(name);
    } catch (const RunTimeError& failure) {
      throw LookUpFailure{looked_up.name, "cannot be looked up: " + failure_text(failure)};
    }
    // Two spellings of one entry must never count as two names.
    if (looked_up.now.entry.empty()) {
      throw LookUpFailure{looked_up.name,
                          "names a file, but its directory does not show which of its entries "
                          "that is (it does not tell the case of letters apart, and cannot be "
                          "read, or lists no entry of that name)"};
    }
  } else {
    looked_up.now.entry = "unusable:" + looked_up.name;
  }
  return looked_up;
}

ChainNames look_up_chain(const FileList& list) {
  ChainNames names;
  names.push_back(look_up(chain::kTemporaryName));
  for (const std::string& name : list) names.push_back(look_up(name));
  return names;
}

// FILONE.TMP and the listed names, as merivol's chain renames them.
std::vector<std::string_view> names_of_the_set(const FileList& list) {
  // The views point into `list`, which has to outlive the returned vector.
  std::vector<std::string_view> set{chain::kTemporaryName};
  set.insert(set.end(), list.begin(), list.end());
  return set;
}

class Recovery {
 public:
  Recovery(const RecoverCommand& command, FileServices& files, RecoverOutput& output)
      : command_(command), files_(files), output_(output) {}

  int run() {
    std::optional<FileList> list;
    try {
      files_.open_input(command_.config_name, kConfigFile);
      list = read_file_list(files_, kConfigFile);
    } catch (const RunTimeError& failure) {
      return unreadable_config(failure);
    }
    files_.close_all();
    if (command_.kind == RecoverCommand::Kind::kList) return list_names(list ? *list : FileList{});

    // No run of merivol and no other recovery renames these names from here to the end.
    // Nor, where steps claim their new names, one of another machine or another mount of the
    // share that holds the names: the share lock keeps them out.
    try {
      const std::vector<std::string_view> alone{chain::kTemporaryName};
      const std::vector<std::string_view> set = list ? names_of_the_set(*list) : alone;
      if (command_.clear_share_lock) {
        for (const std::string& lock : files_.hold_set_clearing_share_locks(set)) {
          output_.line(share_lock_cleared_text(lock));
        }
      } else {
        files_.hold_set(set);
      }
    } catch (const RunTimeError& failure) {
      const std::string lock = files_.share_lock_in_the_way();
      if (!lock.empty()) {
        return refuse(share_lock_text(lock), command_.clear_share_lock
                                                 ? share_lock_not_cleared_text()
                                                 : share_lock_advice(command_.config_name));
      }
      return refuse(set_not_held_text(failure, runs_as_root()));
    }

    try {
      if (!list) return too_few_files();
      names_ = look_up_chain(*list);
    } catch (const LookUpFailure& failure) {
      return refuse(shell_word(failure.name) + " " + failure.why);
    }
    n_ = names_.count() - 1;
    state_ = read_chain_state(names_, [this](int new_name, int source) {
      return may_be_a_link_shown_as_a_copy(names_[new_name].name, names_[source].name);
    });

    switch (state_.kind) {
      case ChainState::Kind::kNothingToRecover:
        return nothing_to_recover();
      case ChainState::Kind::kUnexplained:
        return refuse(puzzle_text(state_, names_), {},
                      puzzle_lines(state_, names_, command_.config_name));
      case ChainState::Kind::kAfterStep:
      case ChainState::Kind::kInsideStep:
        break;
    }
    if (command_.mode == Mode::kReport) return report();
    return carry_out(command_.mode);
  }

 private:
  std::string config() const { return shell_word(command_.config_name); }

  int unreadable_config(const RunTimeError& failure) {
    output_.error("merivol-recover: cannot read the configuration file " + config() + ": " +
                  failure_text(failure) + root_refusal_note(failure.code, runs_as_root()));
    return kBadInput;
  }

  // The refusal's line, and then the lines that show the names and what to do.
  int refuse(const std::string& why, const std::string& instead = {},
             const std::vector<std::string>& more = {}) {
    output_.error("merivol-recover: " + why + ". Nothing changed." +
                  (instead.empty() ? "" : " " + instead + "."));
    for (const std::string& line : more) output_.error(line);
    return kSetNotWhole;
  }

  // Every listed name a run would rotate, in order and as often as listed, one shell word a
  // line; nothing for fewer than two. The names are only printed, never looked up.
  int list_names(const FileList& names) {
    // The whole list is checked before the first line is printed, so a name with a line break in
    // it leaves no half-printed list. The message counts from 1: a bad name at i = 2 is reported
    // as entry 3.
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (names[i].find('\n') != std::string::npos) {
        output_.error("merivol-recover: " +
                      unlistable_name_text(static_cast<int>(i) + 1, command_.config_name));
        return kNotListed;
      }
    }
    for (const std::string& name : names) output_.line(listed_word(name));
    return kListed;
  }

  int too_few_files() {
    if (look_up(chain::kTemporaryName).free()) {
      output_.line("Nothing to recover: " + config() +
                   " lists fewer than two files, and merivol renames nothing then.");
      output_.line(line_endings_hint(command_.config_name) + ".");
      return kSetWhole;
    }
    return refuse("FILONE.TMP is there, but " + config() +
                      " lists fewer than two files, so no run of merivol with it left FILONE.TMP",
                  line_endings_hint(command_.config_name));
  }

  // FILONE.TMP is free: whole when every listed name holds a file.
  int nothing_to_recover() {
    if (free_listed_names(names_).empty()) {
      output_.line(
          "Nothing to recover: FILONE.TMP is not there, and every listed name holds a file.");
      return kSetWhole;
    }
    for (const std::string& line : not_whole_lines(names_, current_directory_name())) {
      output_.line(line);
    }
    return kSetNotWhole;
  }

  // What the plan of `mode` is, or why it cannot be carried out.
  std::optional<std::string> obstacle_to(const Plan& plan) const {
    if (const auto obstacle = first_obstacle(plan, names_)) {
      return obstacle_text(*obstacle, plan, names_);
    }
    return std::nullopt;
  }

  // Reached only for a rotation stopped after or inside a step, so the status is "not whole"
  // although the report itself succeeded.
  int report() {
    for (const std::string& line : state_lines(state_, names_, command_.config_name)) {
      output_.line(line);
    }
    report_plan(Mode::kFinish, "--finish would do the rest of the rotation:");
    report_plan(Mode::kUndo, "--undo would put the names back as they were before the run:");
    return kSetNotWhole;
  }

  void report_plan(Mode mode, std::string_view heading) {
    const Plan plan = plan_for(mode, state_, n_);
    const std::string option = mode == Mode::kFinish ? "--finish" : "--undo";
    // An obstacle to one mode is reported as a line and not as an error, so the other mode still
    // gets its own answer.
    if (const auto obstacle = obstacle_to(plan)) {
      output_.line(option + " cannot be done: " + *obstacle + ".");
      return;
    }
    for (const std::string& line : plan_lines(mode, heading, plan, names_)) output_.line(line);
  }

  int carry_out(Mode mode) {
    const Plan plan = plan_for(mode, state_, n_);
    if (const auto obstacle = obstacle_to(plan)) {
      const std::string why =
          std::string(mode == Mode::kFinish ? "cannot finish: " : "cannot undo: ") + *obstacle;
      const Mode other = mode == Mode::kFinish ? Mode::kUndo : Mode::kFinish;
      // The other mode is suggested only when its plan also plays through on the looked-up names;
      // otherwise the user would be sent to a second refusal.
      if (obstacle_to(plan_for(other, state_, n_))) return refuse(why);
      return refuse(why, other == Mode::kUndo
                             ? "merivol-recover --undo can put the names back as they were"
                             : "merivol-recover --finish can do the rest of the rotation");
    }

    // From the first rename to the last, a signal only takes effect afterwards.
    hold_break_and_termination();
    // Failures of the file services during the renames come back as a status instead of an
    // exception, so the held signals are dealt with after a stopped plan too.
    const int status = carry_out(mode, plan);
    end_by_held_break_or_termination();
    return status;
  }

  int carry_out(Mode mode, const Plan& plan) {
    int done = 0;
    try {
      for (; done < plan.count(); ++done) {
        const Action& action = plan[done];
        const std::string& from = names_[action.from].name;
        const std::string& to = names_[action.to].name;
        if (action.kind == Action::Kind::kRename) {
          files_.rename_file(from, to);
        } else if (!removed(action, from, to)) {
          return stopped(plan, done, no_longer_removable_text(action, names_));
        }
        output_.line(command_for(action, names_));
      }
    } catch (const RunTimeError& failure) {
      return stopped(plan, done, failure_text(failure));
    }
    if (!made_durable(plan)) return kSetNotWhole;
    output_.line(done_text(mode, n_, command_.config_name));
    const std::vector<int> missing = listed_names_free_after(plan, names_);
    for (const int name : missing) output_.line(missing_name_note(names_, name));
    return missing.empty() ? kSetWhole : kSetNotWhole;
  }

  // Removes a name of a step cut off in the middle, checked again just before: never one of
  // two spellings of one entry.
  static bool removed(const Action& action, const std::string& from, const std::string& to) {
    if (one_entry(from, to)) return false;
    switch (action.kind) {
      case Action::Kind::kRemoveSecondName:
        return remove_second_name(from, to);
      case Action::Kind::kRemoveCopy:
        return remove_identical_copy(from, to);
      case Action::Kind::kRemoveClaim:
        return remove_claim(from);
      case Action::Kind::kRename:
        break;
    }
    return false;
  }

  // Flushes the directories of every name the plan gave or took, as merivol does after its
  // chain, so that a power loss cannot bring an earlier state back.
  bool made_durable(const Plan& plan) {
    std::vector<std::string_view> changed;
    for (const Action& action : plan) {
      changed.push_back(names_[action.from].name);
      changed.push_back(names_[action.to].name);
    }
    try {
      files_.make_renames_durable(changed);
      return true;
    } catch (const RunTimeError& failure) {
      output_.error(
          "merivol-recover: the names are put right, but writing them to the disk "
          "failed: " +
          failure_text(failure) +
          ". Until the file system writes them, a power loss can bring back an "
          "earlier state of the rotation.");
      return false;
    }
  }

  int stopped(const Plan& plan, int done, const std::string& why) {
    output_.error("merivol-recover: stopped: \"" + command_for(plan[done], names_) + "\" failed: " +
                  why + ". " + std::to_string(done) + " of " + std::to_string(plan.count()) +
                  " done; run merivol-recover again to see where the names stand.");
    return kSetNotWhole;
  }

  const RecoverCommand& command_;
  FileServices& files_;
  RecoverOutput& output_;
  // As looked up before the first rename and not refreshed afterwards; listed_names_free_after()
  // plays the plan on this earlier state.
  ChainNames names_;
  int n_ = 0;
  ChainState state_;
};

}  // namespace

int run_recovery(const RecoverCommand& command, FileServices& files, RecoverOutput& output) {
  return Recovery(command, files, output).run();
}

}  // namespace merivol::recover

#pragma once

#include <optional>
#include <vector>

#include "recover/by_position.h"
#include "recover/chain_state.h"

// What --finish and --undo do from a state, and the check that it can all be done before the
// first rename. Names are positions in ChainNames: 0 is FILONE.TMP, 1 to N the listed ones.
namespace merivol::recover {

enum class Mode { kReport, kFinish, kUndo };

struct Action {
  enum class Kind {
    kRename,            // gives `from` the name `to`, never replacing a file
    kRemoveSecondName,  // removes `from`, a second name of the file named `to`
    kRemoveCopy,        // removes `from`, which holds the same bytes as `to`
    kRemoveClaim,       // removes `from`, an empty file that claims the name for `to`'s file
  };
  Kind kind;
  int from;
  int to;
  friend bool operator==(const Action&, const Action&) = default;
};

using Plan = ByPosition<Action>;

// --finish: the rest of the chain. Cut off inside a step, the step is completed by removing
// its source name, which still names the file (or the bytes) that its new name holds too; or,
// after a claim, by removing the claim and making the step's rename again.
Plan finish_plan(const ChainState& state, int n);

// --undo: the renames done so far, backwards, to the names before the run. Cut off inside a
// step, that step is taken back by removing its new name: a second name, a copy, or a claim.
Plan undo_plan(const ChainState& state, int n);

Plan plan_for(Mode mode, const ChainState& state, int n);

// Why a plan cannot be carried out from the names as they are now.
struct Obstacle {
  enum class Kind {
    kMissing,        // the action's `name` has to hold a file and does not
    kTaken,          // the action's `name` has to be free and is in use
    kUnusable,       // the action's `name` is one no rename accepts
    kNotSecondName,  // `name` is not a second name of the file the other name holds
    kNotRemovable,   // `name` is not the copy or the claim the state was read from
  };
  Kind kind;
  int action;  // the position of the action in the plan, from 0
  int name;
  friend bool operator==(const Obstacle&, const Obstacle&) = default;
};

// Plays the plan through on the names as they are, in order, and returns the first action
// that would fail. Names are told apart by the entry they stand for, so a name listed twice
// or spelt two ways is one name.
std::optional<Obstacle> first_obstacle(const Plan& plan, const ChainNames& names);

// The listed names (positions from 1), each name once, that are free once the plan is done:
// those that were missing before the run, which --undo leaves missing.
std::vector<int> listed_names_free_after(const Plan& plan, const ChainNames& names);

}  // namespace merivol::recover

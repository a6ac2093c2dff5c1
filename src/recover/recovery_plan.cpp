#include "recover/recovery_plan.h"

#include <map>
#include <string>

namespace merivol::recover {
namespace {

using Kind = ChainState::Kind;

Action rename(int from, int to) { return {Action::Kind::kRename, from, to}; }

// The removal that leaves `kept` alone holding what a step cut off left under two names.
Action removal(ChainState::Cut cut, int extra, int kept) {
  switch (cut) {
    case ChainState::Cut::kSameContents:
      return {Action::Kind::kRemoveCopy, extra, kept};
    case ChainState::Cut::kClaim:
      return {Action::Kind::kRemoveClaim, extra, kept};
    case ChainState::Cut::kBothNames:
    case ChainState::Cut::kNone:
      break;
  }
  return {Action::Kind::kRemoveSecondName, extra, kept};
}

// Steps `first` to N+1 of the chain.
void append_chain_from(int first, int n, Plan& plan) {
  for (int step = first; step <= chain::step_count(n); ++step) {
    const chain::Step s = chain::step(step, n);
    plan.push_back(rename(s.source, s.target));
  }
}

// Steps `last` down to 1 of the chain, each one reversed.
void append_reversed_chain_from(int last, Plan& plan, int n) {
  for (int step = last; step >= 1; --step) {
    const chain::Step s = chain::step(step, n);
    plan.push_back(rename(s.target, s.source));
  }
}

// Whether each entry holds a file, as a plan goes along. Names are told apart by their entry.
class NameModel {
 public:
  explicit NameModel(const ChainNames& names) : names_(names) {
    for (const ChainName& name : names) in_use_[name.now.entry] = name.in_use();
  }
  bool in_use(int name) const { return in_use_.at(names_[name].now.entry); }
  void apply(const Action& action) {
    if (action.kind == Action::Kind::kRename) in_use_[names_[action.to].now.entry] = true;
    // A rename and a removal both leave `from` free.
    in_use_[names_[action.from].now.entry] = false;
  }

 private:
  const ChainNames& names_;
  std::map<std::string, bool> in_use_;
};

}  // namespace

Plan finish_plan(const ChainState& state, int n) {
  Plan plan;
  if (state.kind == Kind::kAfterStep) append_chain_from(state.step + 1, n, plan);
  if (state.kind == Kind::kInsideStep) {
    // After a claim the step's source still holds its file: the claim goes, and the step is
    // made again. Otherwise its new name already holds the file, and the source name goes.
    if (state.cut == ChainState::Cut::kClaim) {
      plan.push_back(removal(state.cut, state.second, state.first));
      append_chain_from(state.step, n, plan);
    } else {
      plan.push_back(removal(state.cut, state.first, state.second));
      append_chain_from(state.step + 1, n, plan);
    }
  }
  return plan;
}

Plan undo_plan(const ChainState& state, int n) {
  Plan plan;
  if (state.kind == Kind::kAfterStep) append_reversed_chain_from(state.step, plan, n);
  if (state.kind == Kind::kInsideStep) {
    plan.push_back(removal(state.cut, state.second, state.first));
    append_reversed_chain_from(state.step - 1, plan, n);
  }
  return plan;
}

Plan plan_for(Mode mode, const ChainState& state, int n) {
  switch (mode) {
    case Mode::kFinish:
      return finish_plan(state, n);
    case Mode::kUndo:
      return undo_plan(state, n);
    case Mode::kReport:
      break;
  }
  return {};
}

std::optional<Obstacle> first_obstacle(const Plan& plan, const ChainNames& names) {
  NameModel model(names);
  for (int i = 0; i < plan.count(); ++i) {
    const Action& action = plan[i];
    auto obstacle = [&](Obstacle::Kind kind, int name) { return Obstacle{kind, i, name}; };
    for (const int name : {action.from, action.to}) {
      if (!names[name].usable) return obstacle(Obstacle::Kind::kUnusable, name);
    }
    if (!model.in_use(action.from)) return obstacle(Obstacle::Kind::kMissing, action.from);
    // A removal is only ever the first action, so the names are still as they were looked up.
    if (action.kind == Action::Kind::kRemoveSecondName) {
      if (i != 0 || !two_names_of_one_file(names[action.from], names[action.to])) {
        return obstacle(Obstacle::Kind::kNotSecondName, action.from);
      }
    } else if (action.kind == Action::Kind::kRemoveClaim) {
      if (i != 0 || !names[action.from].now.empty_file) {
        return obstacle(Obstacle::Kind::kNotRemovable, action.from);
      }
    } else if (action.kind == Action::Kind::kRemoveCopy) {
      if (i != 0) return obstacle(Obstacle::Kind::kNotRemovable, action.from);
    } else if (model.in_use(action.to)) {
      return obstacle(Obstacle::Kind::kTaken, action.to);
    }
    model.apply(action);
  }
  return std::nullopt;
}

std::vector<int> listed_names_free_after(const Plan& plan, const ChainNames& names) {
  NameModel model(names);
  for (const Action& action : plan) model.apply(action);
  std::vector<int> free;
  for (int i = 1; i < names.count(); ++i) {
    if (!model.in_use(i) && !named_before(names, i)) free.push_back(i);
  }
  return free;
}

}  // namespace merivol::recover

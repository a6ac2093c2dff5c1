#include "recover/chain_state.h"

#include <utility>

namespace merivol::recover {
namespace {

ChainState unexplained(ChainState::Puzzle puzzle, int first = 0, int second = 0) {
  return {
      .kind = ChainState::Kind::kUnexplained, .first = first, .second = second, .puzzle = puzzle};
}

// The step whose two names are `a` and `b`, or 0.
int step_linking(int a, int b, int n) {
  for (int step = 1; step <= n + 1; ++step) {
    const int source = step_source(step, n);
    const int target = step_target(step, n);
    if ((a == source && b == target) || (a == target && b == source)) return step;
  }
  return 0;
}

}  // namespace

int step_source(int step, int n) { return step <= n ? step : kTemporary; }

int step_target(int step, int n) {
  if (step == 1) return kTemporary;
  return step <= n ? step - 1 : n;
}

bool two_names_of_one_file(const ChainName& a, const ChainName& b) {
  return a.usable && b.usable && a.now.file && a.now.file == b.now.file &&
         a.now.entry != b.now.entry && a.now.links >= 2;
}

ChainState read_chain_state(const ChainNames& names) {
  const int n = static_cast<int>(names.size()) - 1;
  const ChainName& temporary = names[kTemporary];
  if (temporary.free()) return {};

  // The chain could not tell the temporary name from a listed one.
  for (int i = 1; i <= n; ++i) {
    if (names[i].usable && names[i].now.entry == temporary.now.entry) {
      return unexplained(ChainState::Puzzle::kTemporaryListed, i);
    }
  }

  for (int i = 1; i <= n; ++i) {
    if (names[i].free()) return {.kind = ChainState::Kind::kAfterStep, .step = i};
  }

  // Every name is in use: the step whose new name was linked while its source still had the
  // file, or else nothing the chain leaves.
  std::vector<std::pair<int, int>> shared;
  for (int i = 0; i <= n; ++i) {
    for (int j = i + 1; j <= n; ++j) {
      if (two_names_of_one_file(names[i], names[j])) shared.emplace_back(i, j);
    }
  }
  if (shared.empty()) return unexplained(ChainState::Puzzle::kForeignTemporary);
  const auto [a, b] = shared.front();
  if (shared.size() > 1) return unexplained(ChainState::Puzzle::kSeveralSharedFiles, a, b);
  const int step = step_linking(a, b, n);
  if (step == 0) return unexplained(ChainState::Puzzle::kSharedFile, a, b);
  return {.kind = ChainState::Kind::kInsideStep,
          .step = step,
          .first = step_source(step, n),
          .second = step_target(step, n)};
}

}  // namespace merivol::recover

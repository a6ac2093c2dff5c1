#include "recover/chain_state.h"

#include <algorithm>
#include <utility>

namespace merivol::recover {
namespace {

using Pair = std::pair<int, int>;

ChainState unexplained(ChainState::Puzzle puzzle, int first = 0, int second = 0) {
  return {
      .kind = ChainState::Kind::kUnexplained, .first = first, .second = second, .puzzle = puzzle};
}

// Each position by the first position with its entry: a name listed twice, or spelt two
// ways, is one name.
class Entries {
 public:
  explicit Entries(const ChainNames& names) {
    for (const ChainName& name : names) {
      int first = static_cast<int>(first_.size());
      for (int i = 0; i < static_cast<int>(first_.size()); ++i) {
        if (names[i].now.entry == name.now.entry) {
          first = first_[i];
          break;
        }
      }
      first_.push_back(first);
    }
  }
  int of(int position) const { return first_[position]; }
  // The pair of entries of two positions, in order, so that a pair is found either way round.
  Pair pair(int a, int b) const { return std::minmax(of(a), of(b)); }

 private:
  std::vector<int> first_;
};

// The first step whose two names are the entries of `pair`, or 0.
int step_between(Pair pair, const Entries& entries, int n) {
  for (int step = 1; step <= chain::step_count(n); ++step) {
    const chain::Step s = chain::step(step, n);
    if (entries.pair(s.source, s.target) == pair) return step;
  }
  return 0;
}

ChainState inside(int step, int n, ChainState::Cut cut) {
  const chain::Step s = chain::step(step, n);
  return {.kind = ChainState::Kind::kInsideStep,
          .step = step,
          .first = s.source,
          .second = s.target,
          .cut = cut};
}

// No name is free and no two are one file: a step cut off after its claim, or between the
// link and its undoing where inode numbers tell nothing, leaves its new name holding an empty
// claim or the same bytes as its source. Only one such step may fit.
ChainState read_cut_without_a_shared_file(const ChainNames& names, const Entries& entries,
                                          const SameContents& same_contents) {
  const int n = static_cast<int>(names.size()) - 1;
  std::vector<Pair> fitting;
  ChainState found = unexplained(ChainState::Puzzle::kForeignTemporary);
  for (int step = 1; step <= chain::step_count(n); ++step) {
    const auto [source, target] = chain::step(step, n);
    if (entries.of(source) == entries.of(target)) continue;
    if (!names[source].usable || !names[target].usable) continue;
    const Pair pair = entries.pair(source, target);
    if (std::find(fitting.begin(), fitting.end(), pair) != fitting.end()) continue;
    ChainState::Cut cut = ChainState::Cut::kNone;
    if (names[target].now.empty_file) {
      cut = ChainState::Cut::kClaim;
    } else if (same_contents(source, target)) {
      cut = ChainState::Cut::kSameContents;
    }
    if (cut == ChainState::Cut::kNone) continue;
    fitting.push_back(pair);
    if (fitting.size() == 1) found = inside(step, n, cut);
  }
  if (fitting.size() > 1) {
    return unexplained(ChainState::Puzzle::kSeveralCutSteps, found.first, found.second);
  }
  return found;
}

}  // namespace

bool two_names_of_one_file(const ChainName& a, const ChainName& b) {
  return a.usable && b.usable && a.now.file && a.now.file == b.now.file &&
         a.now.entry != b.now.entry;
}

bool named_before(const ChainNames& names, int position) {
  return Entries(names).of(position) != position;
}

std::vector<int> free_listed_names(const ChainNames& names) {
  std::vector<int> free;
  for (int i = 1; i < static_cast<int>(names.size()); ++i) {
    if (names[i].free() && !named_before(names, i)) free.push_back(i);
  }
  return free;
}

ChainState read_chain_state(const ChainNames& names, const SameContents& same_contents) {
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
  // file, or one cut off in another way, or else nothing the chain leaves.
  const Entries entries(names);
  std::vector<Pair> shared;
  for (int i = 0; i <= n; ++i) {
    for (int j = i + 1; j <= n; ++j) {
      const Pair pair = entries.pair(i, j);
      if (two_names_of_one_file(names[i], names[j]) &&
          std::find(shared.begin(), shared.end(), pair) == shared.end()) {
        shared.push_back(pair);
      }
    }
  }
  if (shared.empty()) return read_cut_without_a_shared_file(names, entries, same_contents);
  const auto [a, b] = shared.front();
  if (shared.size() > 1) return unexplained(ChainState::Puzzle::kSeveralSharedFiles, a, b);
  const int step = step_between(shared.front(), entries, n);
  if (step == 0) return unexplained(ChainState::Puzzle::kSharedFile, a, b);
  return inside(step, n, ChainState::Cut::kBothNames);
}

}  // namespace merivol::recover

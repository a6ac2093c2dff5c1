#include "recover/chain_state.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace merivol::recover {
namespace {

using Pair = std::pair<int, int>;
using Kind = ChainState::Kind;
using Cut = ChainState::Cut;
using Puzzle = ChainState::Puzzle;

ChainState unexplained(Puzzle puzzle, int first = 0, int second = 0) {
  ChainState state;
  state.kind = Kind::kUnexplained;
  state.first = first;
  state.second = second;
  state.puzzle = puzzle;
  return state;
}

ChainState after_step(int step) {
  ChainState state;
  state.kind = Kind::kAfterStep;
  state.step = step;
  return state;
}

ChainState inside_step(int step, chain::Step names_of_step, Cut cut) {
  ChainState state;
  state.kind = Kind::kInsideStep;
  state.step = step;
  state.first = names_of_step.source;
  state.second = names_of_step.target;
  state.cut = cut;
  return state;
}

// Each position by the first position with its entry: a name listed twice, or spelt two
// ways, is one name.
class Entries {
 public:
  explicit Entries(const ChainNames& names) {
    for (const ChainName& name : names) {
      int first = first_.count();
      for (int i = 0; i < first_.count(); ++i) {
        if (names[i].now.entry == name.now.entry) {
          first = first_[i];
          break;
        }
      }
      first_.push_back(first);
    }
  }
  int of(int position) const { return first_[position]; }
  int size() const { return first_.count(); }
  // The pair of entries of two positions, in order, so that a pair is found either way round.
  Pair pair(int a, int b) const { return std::minmax(of(a), of(b)); }

 private:
  ByPosition<int> first_;
};

// The names as the chain leaves them at one moment: what each entry holds, read at the
// entry's first position, and which entries the chain has reached by then.
struct Picture {
  ByPosition<Holding> holds;
  ByPosition<bool> reached;
};

Picture before_the_run(const Entries& entries) {
  Picture picture{ByPosition<Holding>(entries.size(), Holding{}),
                  ByPosition<bool>(entries.size(), false)};
  for (int i = 1; i < entries.size(); ++i) picture.holds[i] = {Holding::Kind::kFile, i};
  return picture;
}

// The source and new name, as entries, of `step` when it can begin from `picture`: both names
// are ones a rename accepts and are two entries, the source holds a file and the new name is
// free. Nothing when merivol would have failed there instead.
std::optional<Pair> begun(int step, const Picture& picture, const ChainNames& names,
                          const Entries& entries) {
  const int n = names.count() - 1;
  const chain::Step s = chain::step(step, n);
  const int source = entries.of(s.source);
  const int target = entries.of(s.target);
  if (!names[s.source].usable || !names[s.target].usable || source == target ||
      picture.holds[source].kind == Holding::Kind::kFree ||
      picture.holds[target].kind != Holding::Kind::kFree) {
    return std::nullopt;
  }
  return Pair{source, target};
}

// The first `steps` steps played on the entries from the names before the run; nothing when
// one of them could not have been made.
std::optional<Picture> played(int steps, const ChainNames& names, const Entries& entries) {
  Picture picture = before_the_run(entries);
  for (int step = 1; step <= steps; ++step) {
    const auto names_of_step = begun(step, picture, names, entries);
    if (!names_of_step) return std::nullopt;
    const auto [source, target] = *names_of_step;
    picture.holds[target] = std::exchange(picture.holds[source], Holding{});
    picture.reached[source] = picture.reached[target] = true;
  }
  return picture;
}

// Whether every entry the chain has reached is in use now exactly when the picture has it
// hold something. An entry not reached holds what it held before the run, or is missing.
bool fits(const Picture& picture, const ChainNames& names, const Entries& entries) {
  for (int i = 0; i < entries.size(); ++i) {
    if (entries.of(i) != i || !picture.reached[i]) continue;
    if (names[i].in_use() != (picture.holds[i].kind != Holding::Kind::kFree)) return false;
  }
  return true;
}

// Two moments leave the same files under the same names; whom a claim is made for does not
// show.
bool same_placing(const Picture& a, const Picture& b) {
  for (int i = 0; i < a.holds.count(); ++i) {
    if (a.holds[i].kind != b.holds[i].kind) return false;
    if (a.holds[i].kind == Holding::Kind::kFile && a.holds[i].file != b.holds[i].file) {
      return false;
    }
  }
  return true;
}

// The pairs of entries that are two names of one file now.
std::vector<Pair> shared_files(const ChainNames& names, const Entries& entries) {
  std::vector<Pair> shared;
  for (int i = 0; i < entries.size(); ++i) {
    for (int j = i + 1; j < entries.size(); ++j) {
      const Pair pair = entries.pair(i, j);
      if (two_names_of_one_file(names[i], names[j]) &&
          std::find(shared.begin(), shared.end(), pair) == shared.end()) {
        shared.push_back(pair);
      }
    }
  }
  return shared;
}

struct Fit {
  ChainState state;
  Picture picture;
};

// Every moment of the chain that fits the names, in the order of the chain: inside each step
// (cut off after its link, or after its claim), then after it.
std::vector<Fit> fitting_moments(const ChainNames& names, const Entries& entries,
                                 const LinkShownAsCopy& link_shown_as_copy) {
  const int n = names.count() - 1;
  const std::vector<Pair> shared = shared_files(names, entries);
  std::vector<Fit> found;
  for (int step = 1; step <= chain::step_count(n); ++step) {
    const chain::Step positions = chain::step(step, n);
    if (const auto before = played(step - 1, names, entries)) {
      if (const auto names_of_step = begun(step, *before, names, entries)) {
        const auto [source, target] = *names_of_step;
        Picture cut = *before;
        cut.reached[source] = cut.reached[target] = true;
        const Holding moving = cut.holds[source];
        std::vector<std::pair<Cut, Holding>> cuts;
        if (shared.size() == 1 && shared.front() == Pair(std::minmax(source, target))) {
          cuts.emplace_back(Cut::kBothNames, moving);
        }
        if (shared.empty() && link_shown_as_copy(positions.target, positions.source)) {
          cuts.emplace_back(Cut::kSameContents, moving);
        }
        if (shared.empty() && names[positions.target].may_be_claim) {
          cuts.emplace_back(Cut::kClaim, Holding{Holding::Kind::kClaim, moving.file});
        }
        for (const auto& [how, held] : cuts) {
          cut.holds[target] = held;
          if (!fits(cut, names, entries)) continue;
          found.push_back({inside_step(step, positions, how), cut});
        }
      }
    }
    if (step > n) continue;
    if (const auto after = played(step, names, entries); after && fits(*after, names, entries)) {
      found.push_back({after_step(step), *after});
    }
  }
  return found;
}

// Why no moment fits: names that share a file where no step links them, or a FILONE.TMP that
// no step of this list made.
ChainState no_moment_fits(const ChainNames& names, const Entries& entries) {
  const std::vector<Pair> shared = shared_files(names, entries);
  if (shared.size() > 1) {
    return unexplained(Puzzle::kSeveralSharedFiles, shared[0].first, shared[0].second);
  }
  if (shared.size() == 1) {
    return unexplained(Puzzle::kSharedFile, shared[0].first, shared[0].second);
  }
  if (free_listed_names(names).empty()) return unexplained(Puzzle::kForeignTemporary);
  return unexplained(Puzzle::kNoMoment);
}

std::optional<Picture> picture_at(const ChainState& state, const ChainNames& names,
                                  const Entries& entries) {
  if (state.kind == Kind::kAfterStep) return played(state.step, names, entries);
  if (state.kind != Kind::kInsideStep) return std::nullopt;
  auto picture = played(state.step - 1, names, entries);
  if (!picture) return std::nullopt;
  const int source = entries.of(state.first);
  const int target = entries.of(state.second);
  const Holding moving = picture->holds[source];
  picture->holds[target] =
      state.cut == Cut::kClaim ? Holding{Holding::Kind::kClaim, moving.file} : moving;
  return picture;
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
  for (int i = 1; i < names.count(); ++i) {
    if (names[i].free() && !named_before(names, i)) free.push_back(i);
  }
  return free;
}

ChainState read_chain_state(const ChainNames& names, const LinkShownAsCopy& link_shown_as_copy) {
  const int n = names.count() - 1;
  // The chain could not tell the temporary name from a listed one, whether or not it is there.
  for (int i = 1; i <= n; ++i) {
    if (names[i].usable && names[i].now.entry == names[kTemporary].now.entry) {
      return unexplained(Puzzle::kTemporaryListed, i);
    }
  }
  if (names[kTemporary].free()) return {};

  const Entries entries(names);
  std::vector<Fit> readings;
  for (Fit& fit : fitting_moments(names, entries, link_shown_as_copy)) {
    const bool placed_so_before =
        std::any_of(readings.begin(), readings.end(),
                    [&](const Fit& earlier) { return same_placing(earlier.picture, fit.picture); });
    if (!placed_so_before) readings.push_back(std::move(fit));
  }
  if (readings.empty()) return no_moment_fits(names, entries);
  if (readings.size() == 1) return readings.front().state;
  ChainState several = unexplained(Puzzle::kSeveralReadings);
  for (const Fit& reading : readings) several.readings.push_back(reading.state);
  return several;
}

ByPosition<Holding> holdings_at(const ChainState& state, const ChainNames& names) {
  const Entries entries(names);
  const auto picture = picture_at(state, names, entries);
  ByPosition<Holding> holdings;
  for (int i = 0; i < entries.size(); ++i) {
    holdings.push_back(picture ? picture->holds[entries.of(i)] : Holding{});
  }
  return holdings;
}

}  // namespace merivol::recover

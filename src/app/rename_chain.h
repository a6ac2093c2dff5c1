#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "app/file_list.h"

// The chain of renames that rotates N listed names E1 ... EN through one temporary name:
// E1 -> FILONE.TMP, E2 -> E1, ..., EN -> E(N-1), FILONE.TMP -> EN. Every listed name is the
// existing name of one step and the new name of another, and FILONE.TMP is free again at the
// end. merivol carries the chain out; merivol-recover reads from the names how far it got.
// Names are told by their position: 0 is FILONE.TMP, 1 to N the listed names.
namespace merivol::chain {

// The name the first file waits under while the others move up; relative, so it lies in
// the current directory.
inline constexpr std::string_view kTemporaryName = "FILONE.TMP";
inline constexpr int kTemporary = 0;

// The index of `position` in a table of the chain's names, which counts from 0 as the
// positions do.
constexpr std::size_t slot(int position) { return static_cast<std::size_t>(position); }

// One step: the position of its existing name and of its new name.
struct Step {
  int source;
  int target;
  friend constexpr bool operator==(const Step&, const Step&) = default;
};

// The chain of `n` names has n+1 steps.
constexpr int step_count(int n) { return n + 1; }

// Step `step` (1 to n+1) of the chain of `n` names.
constexpr Step step(int step, int n) {
  if (step == 1) return {1, kTemporary};
  if (step <= n) return {step, step - 1};
  return {kTemporary, n};
}

// Which listed name's file each position holds after the first `steps` steps of the chain of
// `n` names (0 to n+1): that name's position, or 0 for a free name.
constexpr std::array<int, kMaxFiles + 1> holders_after(int steps, int n) {
  std::array<int, kMaxFiles + 1> holds{};
  for (int position = 1; position <= n; ++position) holds[slot(position)] = position;
  for (int k = 1; k <= steps; ++k) {
    const Step s = step(k, n);
    holds[slot(s.target)] = holds[slot(s.source)];
    holds[slot(s.source)] = 0;
  }
  return holds;
}

static_assert(step(1, 3) == Step{1, kTemporary} && step(3, 3) == Step{3, 2} &&
              step(4, 3) == Step{kTemporary, 3});
static_assert(holders_after(4, 3)[1] == 2 && holders_after(4, 3)[3] == 1 &&
              holders_after(4, 3)[kTemporary] == 0);

}  // namespace merivol::chain

#pragma once

// merivol-recover's printed plans, pasted into a shell, for a set killed at its third rename:
// what each mode must offer and leave, and the checks of what a pasted plan left, shared by
// the POSIX shells' tests and cmd's under wine.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "fault/fault_injection.h"
#include "support/file_set.h"
#include "support/offered_plan.h"

namespace merivol::testing {

// The set, killed at its third rename: after two steps, or after one where the second name is
// one no rename accepts (64 at step 2). Nothing when the kill or the state is not as expected.
inline ::testing::AssertionResult killed_at_the_third_rename(const RotationSet& set,
                                                             bool renamable) {
  const ProgramRun run =
      run_without_terminal(under_strace(set.dir(), inject("renameat2", "signal=SIGKILL", 3)));
  if (!killed_by(run, SIGKILL) && renamable) {
    return ::testing::AssertionFailure() << "the run was not killed: " << describe(run.exit);
  }
  if (set.now() != set.after_steps(renamable ? 2 : 1)) {
    return ::testing::AssertionFailure() << "the names are not as the kill leaves them";
  }
  return ::testing::AssertionSuccess();
}

// One mode of merivol-recover: its option, the names it must leave, and what its report must
// offer for it.
struct PlanMode {
  std::string option;
  FileSet result;
  OfferedPlan::Kind offered;
};

// --finish and --undo for that set, where the shell can (`written`) or cannot be given the
// names' commands; `extra` are files beside the set that every mode keeps as they are.
inline std::vector<PlanMode> plan_modes(const RotationSet& killed, bool renamable, bool written,
                                        const FileSet& extra = {}) {
  const OfferedPlan::Kind commands =
      written ? OfferedPlan::Kind::kCommands : OfferedPlan::Kind::kNotWritten;
  return {
      {"--finish", with(killed.rotated(), extra),
       renamable ? commands : OfferedPlan::Kind::kRefused},
      // Cut short after step 1, the undo moves FILONE.TMP back alone.
      {"--undo", with(killed.untouched(), extra),
       renamable ? commands : OfferedPlan::Kind::kCommands},
  };
}

// What the pasted plan of `mode` left: its commands made the mode's result, and anything else
// changed nothing; where the commands cannot be written for `shells`, the report says so and
// sends the user to the mode itself.
inline void expect_pasted_plan_left(const OfferedPlan& plan, const PlanMode& mode,
                                    const FileSet& now, const FileSet& interrupted,
                                    std::string_view shells) {
  ASSERT_EQ(std::string(kind_name(plan.kind)), kind_name(mode.offered)) << plan.line;
  if (plan.kind == OfferedPlan::Kind::kCommands) {
    EXPECT_FALSE(plan.commands.empty());
    EXPECT_EQ(now, mode.result);
  } else {
    EXPECT_EQ(now, interrupted);
  }
  if (plan.kind == OfferedPlan::Kind::kNotWritten) {
    EXPECT_TRUE(holds(plan.line, "cannot be written for " + std::string(shells))) << plan.line;
    EXPECT_TRUE(holds(plan.line, "merivol-recover " + mode.option + " makes these renames"))
        << plan.line;
  }
}

}  // namespace merivol::testing

// What --finish and --undo do from each state, and the check, made before the first rename,
// that every name they need is there or free: tables of pictures of the names
// (support/chain_pictures.h) and the plans or the obstacle they give.
#include <gtest/gtest.h>

#include <string>

#include "recover/chain_state.h"
#include "recover/recovery_plan.h"
#include "support/case_names.h"
#include "support/chain_pictures.h"

namespace merivol::recover {
namespace {

std::string plan_text(const Plan& plan, const ChainNames& names) {
  std::string text;
  for (const Action& action : plan) {
    if (!text.empty()) text += ", ";
    const std::string& from = names[action.from].name;
    const std::string& to = names[action.to].name;
    switch (action.kind) {
      case Action::Kind::kRename:
        text += from + " > " + to;
        break;
      case Action::Kind::kRemoveSecondName:
        text += "rm " + from + " (kept: " + to + ")";
        break;
      case Action::Kind::kRemoveCopy:
        text += "rm copy " + from + " (kept: " + to + ")";
        break;
      case Action::Kind::kRemoveClaim:
        text += "rm claim " + from + " (for: " + to + ")";
        break;
    }
  }
  return text;
}

struct PlanCase {
  const char* name;
  const char* picture;
  const char* finish;
  const char* undo;
};

void PrintTo(const PlanCase& c, std::ostream* out) { *out << "\"" << c.picture << "\""; }

const PlanCase kPlans[] = {
    {"NothingToRecover", "- a b c", "", ""},
    {"AfterStep1", "a - b c", "E2 > E1, E3 > E2, FILONE.TMP > E3", "FILONE.TMP > E1"},
    {"AfterStep2", "a b - c", "E3 > E2, FILONE.TMP > E3", "E1 > E2, FILONE.TMP > E1"},
    {"AfterStepN", "a b c -", "FILONE.TMP > E3", "E2 > E3, E1 > E2, FILONE.TMP > E1"},
    {"TwoFilesAfterStep1", "a - b", "E2 > E1, FILONE.TMP > E2", "FILONE.TMP > E1"},
    {"TenFilesAfterStep9", "a b c d e f g h i - j", "E10 > E9, FILONE.TMP > E10",
     "E8 > E9, E7 > E8, E6 > E7, E5 > E6, E4 > E5, E3 > E4, E2 > E3, E1 > E2, FILONE.TMP > E1"},
    // Cut off between link and unlink: --finish gives up the step's source name, --undo its
    // new one; either way the file keeps the other name.
    {"InsideStep1", "a a b c", "rm E1 (kept: FILONE.TMP), E2 > E1, E3 > E2, FILONE.TMP > E3",
     "rm FILONE.TMP (kept: E1)"},
    {"InsideStep2", "a b b c", "rm E2 (kept: E1), E3 > E2, FILONE.TMP > E3",
     "rm E1 (kept: E2), FILONE.TMP > E1"},
    {"InsideLastStep", "a b c a", "rm FILONE.TMP (kept: E3)",
     "rm E3 (kept: FILONE.TMP), E2 > E3, E1 > E2, FILONE.TMP > E1"},
    // After a claim the step is made again; the undo only takes the claim back.
    {"ClaimOfStep1", "0 a b c",
     "rm claim FILONE.TMP (for: E1), E1 > FILONE.TMP, E2 > E1, "
     "E3 > E2, FILONE.TMP > E3",
     "rm claim FILONE.TMP (for: E1)"},
    {"ClaimOfStep2", "a 0 b c", "rm claim E1 (for: E2), E2 > E1, E3 > E2, FILONE.TMP > E3",
     "rm claim E1 (for: E2), FILONE.TMP > E1"},
    {"ClaimOfLastStep", "a b c 0", "rm claim E3 (for: FILONE.TMP), FILONE.TMP > E3",
     "rm claim E3 (for: FILONE.TMP), E2 > E3, E1 > E2, FILONE.TMP > E1"},
    // The same bytes under two names go as a second name does.
    {"SameBytesInsideStep2", "a b' b c", "rm copy E2 (kept: E1), E3 > E2, FILONE.TMP > E3",
     "rm copy E1 (kept: E2), FILONE.TMP > E1"},
    {"Refused", "x a b c", "", ""},
    // a b a cut off inside its second step, as that step is read.
    {"NameListedTwiceClaimed", "a 0 b 0=1",
     "rm claim E1 (for: E2), E2 > E1, E3 > E2, FILONE.TMP > E3",
     "rm claim E1 (for: E2), FILONE.TMP > E1"},
};

class RecoveryPlans : public ::testing::TestWithParam<PlanCase> {};

TEST_P(RecoveryPlans, FinishAndUndo) {
  const ChainNames names = testing::chain_names(GetParam().picture);
  const ChainState state = testing::state_of(GetParam().picture);
  const int n = static_cast<int>(names.size()) - 1;
  EXPECT_EQ(plan_text(finish_plan(state, n), names), GetParam().finish);
  EXPECT_EQ(plan_text(undo_plan(state, n), names), GetParam().undo);
}

INSTANTIATE_TEST_SUITE_P(Pictures, RecoveryPlans, ::testing::ValuesIn(kPlans), case_name);

// Whatever the step, finishing reaches the rotated names and undoing the names before the
// run: each plan played through on a model of the names from every state the chain passes.
TEST(RecoveryPlans, FromEveryStateOfEveryLengthFinishRotatesAndUndoRestores) {
  for (const int n : {2, 3, 10}) {
    for (int done = 1; done <= n; ++done) {
      SCOPED_TRACE("after step " + std::to_string(done) + " of " + std::to_string(n + 1));
      // What each position holds after `done` steps: the original position of its file.
      recover::ByPosition<int> holds(n + 1, 0);
      holds[kTemporary] = 1;
      for (int k = 1; k <= n; ++k) holds[k] = k < done ? k + 1 : (k == done ? 0 : k);

      std::string picture;
      for (const int file : holds)
        picture += file == 0 ? "- " : std::string(1, static_cast<char>('a' + file)) + " ";
      const ChainState state = testing::state_of(picture);
      ASSERT_EQ(state.kind, ChainState::Kind::kAfterStep);
      ASSERT_EQ(state.step, done);

      for (const Mode mode : {Mode::kFinish, Mode::kUndo}) {
        recover::ByPosition<int> now = holds;
        for (const Action& action : plan_for(mode, state, n)) {
          ASSERT_NE(now[action.from], 0);
          ASSERT_EQ(now[action.to], 0);
          now[action.to] = std::exchange(now[action.from], 0);
        }
        recover::ByPosition<int> expected(n + 1, 0);
        for (int k = 1; k <= n; ++k) {
          expected[k] = mode == Mode::kUndo ? k : (k < n ? k + 1 : 1);
        }
        EXPECT_EQ(now, expected) << (mode == Mode::kUndo ? "--undo" : "--finish");
      }
    }
  }
}

struct ObstacleCase {
  const char* name;
  const char* picture;
  Mode mode;
  const char* obstacle;
};

void PrintTo(const ObstacleCase& c, std::ostream* out) {
  *out << "\"" << c.picture << "\" " << (c.mode == Mode::kFinish ? "--finish" : "--undo");
}

std::string obstacle_text(const std::optional<Obstacle>& obstacle, const ChainNames& names) {
  if (!obstacle) return "none";
  const char* kinds[] = {"missing", "taken", "unusable", "not a second name", "not removable"};
  return std::string(kinds[static_cast<int>(obstacle->kind)]) + ": " + names[obstacle->name].name +
         " at action " + std::to_string(obstacle->action + 1);
}

const ObstacleCase kObstacles[] = {
    {"FinishFromAfterStep2", "a b - c", Mode::kFinish, "none"},
    {"UndoFromAfterStep2", "a b - c", Mode::kUndo, "none"},
    // A listed file that never existed: the chain failed at its step, and only --undo works.
    {"FinishNeedsAMissingFile", "a b - -", Mode::kFinish, "missing: E3 at action 1"},
    {"UndoPassesAMissingFileBy", "a b - -", Mode::kUndo, "none"},
    // A name removed after the crash, needed by a later rename.
    {"FinishNeedsARemovedNameLater", "a b - c d - f", Mode::kFinish, "missing: E5 at action 3"},
    {"FinishThroughAnUnusableName", "a - * c", Mode::kFinish, "unusable: E2 at action 1"},
    {"UndoLeavesAnUnusableName", "a - * c", Mode::kUndo, "none"},
    // A name listed twice is one name: a rename away from it leaves both free.
    {"FinishThroughANameListedTwice", "a - b b=2", Mode::kFinish, "missing: E3 at action 2"},
    {"FinishWithE1ListedAgain", "a b - b=1", Mode::kFinish, "none"},
    {"UndoWithE1ListedAgain", "a b - b=1", Mode::kUndo, "none"},
    {"FinishInsideStep", "a b b c", Mode::kFinish, "none"},
    {"UndoInsideStep", "a b b c", Mode::kUndo, "none"},
    {"FinishAfterAClaim", "a b 0 c d", Mode::kFinish, "none"},
    {"UndoAfterAClaim", "a b 0 c d", Mode::kUndo, "none"},
};

class Obstacles : public ::testing::TestWithParam<ObstacleCase> {};

TEST_P(Obstacles, FirstToFail) {
  const ObstacleCase& c = GetParam();
  const ChainNames names = testing::chain_names(c.picture);
  const Plan plan =
      plan_for(c.mode, testing::state_of(c.picture), static_cast<int>(names.size()) - 1);
  EXPECT_EQ(obstacle_text(first_obstacle(plan, names), names), c.obstacle);
}

INSTANTIATE_TEST_SUITE_P(Pictures, Obstacles, ::testing::ValuesIn(kObstacles), case_name);

// A second name is removed only while it is one: another file, or one entry, is refused.
TEST(Obstacles, SecondNameMustBeAnotherEntryOfTheFile) {
  const ChainNames inside = testing::chain_names("a b b c");
  Plan plan = {{Action::Kind::kRemoveSecondName, 2, 1}};
  EXPECT_EQ(first_obstacle(plan, inside), std::nullopt);
  plan = {{Action::Kind::kRemoveSecondName, 2, 3}};
  EXPECT_EQ(obstacle_text(first_obstacle(plan, inside), inside),
            "not a second name: E2 at action 1");
  const ChainNames one_entry = testing::chain_names("a b b=1 c");
  plan = {{Action::Kind::kRemoveSecondName, 2, 1}};
  EXPECT_EQ(obstacle_text(first_obstacle(plan, one_entry), one_entry),
            "not a second name: E2 at action 1");
}

}  // namespace
}  // namespace merivol::recover

// Where an interrupted rotation stopped, read from the names alone: a table of pictures of
// FILONE.TMP and the listed names (support/chain_pictures.h) and the state each one reads as.
#include <gtest/gtest.h>

#include <string>

#include "recover/chain_state.h"
#include "support/case_names.h"
#include "support/chain_pictures.h"

namespace merivol::recover {
namespace {

std::string described(const ChainState& state) {
  using testing::position_name;
  const std::string pair = position_name(state.first) + " and " + position_name(state.second);
  switch (state.kind) {
    case ChainState::Kind::kNothingToRecover:
      return "nothing to recover";
    case ChainState::Kind::kAfterStep:
      return "after step " + std::to_string(state.step);
    case ChainState::Kind::kInsideStep: {
      const char* cuts[] = {"", "", " (same bytes)", " (claim)"};
      return "inside step " + std::to_string(state.step) + ", from " + pair +
             cuts[static_cast<int>(state.cut)];
    }
    case ChainState::Kind::kUnexplained:
      break;
  }
  switch (state.puzzle) {
    case ChainState::Puzzle::kForeignTemporary:
      return "refused: a FILONE.TMP not left by the chain";
    case ChainState::Puzzle::kTemporaryListed:
      return "refused: " + position_name(state.first) + " is FILONE.TMP";
    case ChainState::Puzzle::kSharedFile:
      return "refused: " + pair + " share a file";
    case ChainState::Puzzle::kSeveralSharedFiles:
      return "refused: several names share files";
    case ChainState::Puzzle::kSeveralReadings: {
      std::string readings;
      for (const ChainState& reading : state.readings) {
        readings += (readings.empty() ? "" : "; ") + described(reading);
      }
      return "refused: " + readings;
    }
    case ChainState::Puzzle::kNoMoment:
      return "refused: no moment fits";
    case ChainState::Puzzle::kNone:
      break;
  }
  return "unexplained without a puzzle";
}

struct StateCase {
  const char* name;
  const char* picture;
  const char* state;
};

void PrintTo(const StateCase& c, std::ostream* out) { *out << "\"" << c.picture << "\""; }

const StateCase kStates[] = {
    {"Untouched", "- a b c", "nothing to recover"},
    {"RotatedInFull", "- b c a", "nothing to recover"},
    {"FirstNameMissingNoTemporary", "- - b c", "nothing to recover"},
    {"AfterStep1", "a - b c", "after step 1"},
    {"AfterStep2", "a b - c", "after step 2"},
    {"AfterStepN", "a b c -", "after step 3"},
    {"TwoFilesAfterStep2", "a b -", "after step 2"},
    {"TenFilesAfterStep10", "a b c d e f g h i j -", "after step 10"},
    // A failed step k leaves E(k-1) free; a missing Ek is free too, and the first one counts.
    {"MissingAfterTheFreeName", "a b - -", "after step 2"},
    {"FirstOfTwoFreeNames", "a - c -", "after step 1"},
    // A name no rename accepts was never moved, so it is never the free one; as the first
    // one, no run of this list made FILONE.TMP at all.
    {"UnusableNameIsNotFree", "a - * c", "after step 1"},
    {"UnusableFirstNameWasNeverMoved", "a * - c", "refused: no moment fits"},
    {"NameListedTwiceFreeTwice", "a - -=1 c", "after step 1"},
    {"ForeignTemporary", "x a b c", "refused: a FILONE.TMP not left by the chain"},
    {"ForeignTemporaryNameTwice", "x a b b=2", "refused: a FILONE.TMP not left by the chain"},
    // The link-and-unlink way, cut off between the link and the unlink of a step.
    {"InsideStep1", "a a b c", "inside step 1, from E1 and FILONE.TMP"},
    {"InsideStep2", "a b b c", "inside step 2, from E2 and E1"},
    {"InsideStepN", "a b c c", "inside step 3, from E3 and E2"},
    {"InsideLastStep", "a b c a", "inside step 4, from FILONE.TMP and E3"},
    {"TwoFilesInsideLastStep", "a b a", "inside step 3, from FILONE.TMP and E2"},
    {"TenFilesInsideStep7", "a b c d e f g g h i j", "inside step 7, from E7 and E6"},
    // One file, but under one entry: no second name, whatever the spelling.
    {"OneEntrySpeltTwice", "a b c c=2", "refused: a FILONE.TMP not left by the chain"},
    {"SharedFileOfNoStep", "a b c b", "refused: E1 and E3 share a file"},
    {"TemporarySharedWithE2", "a b a c", "refused: FILONE.TMP and E2 share a file"},
    {"SeveralSharedFiles", "a a b b", "refused: several names share files"},
    {"TemporaryNameListed", "a b=0 - c", "refused: E1 is FILONE.TMP"},
    // A list that names FILONE.TMP can never be rotated, whether or not it is there.
    {"TemporaryNameListedAndFree", "- -=0 c", "refused: E1 is FILONE.TMP"},
    {"TemporaryNameListedAndFreeSecond", "- b -=0", "refused: E2 is FILONE.TMP"},
    // The claim way, cut off between its exclusive create and the rename over the claim.
    {"ClaimOfStep1", "0 a b c", "inside step 1, from E1 and FILONE.TMP (claim)"},
    {"ClaimOfStep2", "a 0 b c", "inside step 2, from E2 and E1 (claim)"},
    {"ClaimOfLastStep", "a b c 0", "inside step 4, from FILONE.TMP and E3 (claim)"},
    // An empty listed file is a claim only where it can be one: where steps claim their new
    // names, with no mode where the file system keeps modes. Where it can, the names cannot
    // tell a FILONE.TMP of another program's beside it from a step cut off.
    {"ForeignTemporaryBesideAnEmptyFile", "x a _ c", "refused: a FILONE.TMP not left by the chain"},
    {"ForeignBesideWhatCanBeAClaim", "x a 0 c", "inside step 3, from E3 and E2 (claim)"},
    {"TwoEmptyFilesTwoPossibleClaims", "x 0 0 c",
     "refused: inside step 2, from E2 and E1 (claim); inside step 3, from E3 and E2 (claim)"},
    // A link where inode numbers tell nothing (sshfs): the same bytes under two names.
    {"SameBytesInsideStep1", "a' a b c", "inside step 1, from E1 and FILONE.TMP (same bytes)"},
    {"SameBytesInsideStep2", "a b' b c", "inside step 2, from E2 and E1 (same bytes)"},
    {"SameBytesOfNoStep", "a b c b'", "refused: a FILONE.TMP not left by the chain"},
    // Two files with the same bytes are a link only where a link can show so.
    {"CopyBesideAForeignTemporary", "x a b b\"", "refused: a FILONE.TMP not left by the chain"},
    {"WhatCanBeALinkBesideIt", "x a b b'", "inside step 3, from E3 and E2 (same bytes)"},
    // A name listed twice is one name, however many positions it has: a b a cut off inside
    // step 3 looks as inside step 2 does, and both end the same.
    {"NameListedTwiceInsideStep", "a b b b=1", "inside step 2, from E2 and E1"},
    {"NameSpeltTwoWaysInsideStep", "a a b a=1", "inside step 1, from E1 and FILONE.TMP"},
    // a b a after its first step and after its third: the same files under the same names.
    {"NameListedTwiceAfterStep", "a - b -=1", "after step 1"},
    {"NameListedTwiceClaimed", "a 0 b 0=1", "inside step 2, from E2 and E1 (claim)"},
    {"NameListedTwiceSameBytes", "a b' b b'=1", "inside step 2, from E2 and E1 (same bytes)"},
    // a b c a after its first step and after its fourth: b and c hold each other's files in
    // one and their own in the other, and the names cannot tell which.
    {"TwoReadingsAfterStep4", "a - c b -=1", "refused: after step 1; after step 4"},
    {"TwoReadingsAfterStep1", "a - b c -=1", "refused: after step 1; after step 4"},
    // Cut off after a link beside a name that is missing: the link, or the step after it with
    // the missing file moved on.
    {"LinkBesideAMissingName", "a b b -", "refused: inside step 2, from E2 and E1; after step 3"},
    {"ClaimBesideAMissingName", "a 0 b c -",
     "refused: inside step 2, from E2 and E1 (claim); after step 4"},
};

class ChainState : public ::testing::TestWithParam<StateCase> {};

TEST_P(ChainState, ReadFromTheNames) {
  EXPECT_EQ(described(testing::state_of(GetParam().picture)), GetParam().state);
}

INSTANTIATE_TEST_SUITE_P(Pictures, ChainState, ::testing::ValuesIn(kStates), case_name);

}  // namespace
}  // namespace merivol::recover

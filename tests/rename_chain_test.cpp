// The chain of renames against the one the manual documents: E1 -> FILONE.TMP, E2 -> E1, ...,
// EN -> E(N-1), FILONE.TMP -> EN, and what each name holds after every step of it.
#include <gtest/gtest.h>

#include <string>

#include "app/rename_chain.h"

namespace merivol::chain {
namespace {

TEST(RenameChain, SourceAndNewNameOfEveryStep) {
  for (const int n : {2, 3, 10}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(step_count(n), n + 1);
    EXPECT_EQ(step(1, n), (Step{1, kTemporary}));
    for (int k = 2; k <= n; ++k) EXPECT_EQ(step(k, n), (Step{k, k - 1}));
    EXPECT_EQ(step(n + 1, n), (Step{kTemporary, n}));
  }
}

// After step j (1 to N) FILONE.TMP holds the first file, E1 ... E(j-1) hold what E2 ... Ej
// held, Ej is free and the names after it are untouched; after step N+1 name k holds file
// k+1, name N file 1, and FILONE.TMP is free.
TEST(RenameChain, WhatEachNameHoldsAfterEveryStep) {
  for (const int n : {2, 3, 10}) {
    for (int j = 0; j <= n + 1; ++j) {
      SCOPED_TRACE("after step " + std::to_string(j) + " of " + std::to_string(n + 1));
      const auto holds = holders_after(j, n);
      EXPECT_EQ(holds[kTemporary], j >= 1 && j <= n ? 1 : 0);
      for (int k = 1; k <= n; ++k) {
        int expected = k;
        if (j > n) {
          expected = k < n ? k + 1 : 1;
        } else if (k < j) {
          expected = k + 1;
        } else if (k == j) {
          expected = 0;
        }
        EXPECT_EQ(holds[slot(k)], expected) << "E" << k;
      }
    }
  }
}

}  // namespace
}  // namespace merivol::chain

#include "calc/trial_grid.h"

#include <gtest/gtest.h>

namespace {

// The table is made at build time; it must hold the running sums the literal scan makes.
TEST(TrialGrid, HoldsTheScansRunningSums) {
  const calc::TrialGrid& grid = calc::trialGrid();
  ASSERT_EQ(grid.currents.size(), 151001u);
  double I = -0.0051;
  size_t j = 0;
  for (; I < 0.01; I = I + 1e-7, ++j) ASSERT_EQ(grid.currents[j], I) << "trial " << j;
  EXPECT_EQ(j, grid.currents.size());
  EXPECT_EQ(grid.endSum, I);
  EXPECT_EQ(grid.currents[51000], 4.46662707702058e-16);
  EXPECT_EQ(grid.currents.back(), 0.00999999999999532);
  EXPECT_EQ(grid.endSum, 0.01000009999999532);
}

}  // namespace

#include <gtest/gtest.h>

#include "fit/cell_fit.h"
#include "fit/fit_stop.h"
#include "support/shared_cells.h"
#include "support/span_curve.h"

// A fit asked to stop between its steps: it ends at the step it was asked, with no result.
namespace {

const model::CellParameters& cell = shared_cells::defaultCell;

/// The default cell's exact curve, made once (the 50-digit reference is slow).
const fit::MeasuredCurve& litCurve() {
  static const fit::MeasuredCurve curve = spanCurve(cell, 0, 0.65, 60);
  return curve;
}

/// A check that counts how often it is asked and says stop from its `stopAt`-th asking on
/// (never with 0).
struct CountingCheck {
  int stopAt = 0;
  int asked = 0;
  fit::StopCheck check() {
    return [this] { return ++asked >= stopAt && stopAt > 0; };
  }
};

TEST(FitStop, ACheckThatNeverStopsChangesNothingAndIsAskedAtEveryStep) {
  const fit::FitResult plain = fit::fitCurves({litCurve()}, cell.S, cell.T, {});
  CountingCheck counting;
  const fit::FitResult checked = fit::fitCurves({litCurve()}, cell.S, cell.T, {}, counting.check());
  EXPECT_EQ(checked.cell.Jph, plain.cell.Jph);
  EXPECT_EQ(checked.cell.Rs, plain.cell.Rs);
  EXPECT_EQ(checked.cell.Rsh, plain.cell.Rsh);
  EXPECT_EQ(checked.cell.Jo, plain.cell.Jo);
  EXPECT_EQ(checked.cell.n, plain.cell.n);
  // Asked between the steps of the fit, not once before it begins.
  EXPECT_GT(counting.asked, 10);
}

TEST(FitStop, StopsAtTheStepItIsAskedAndAsksNoMore) {
  // The first asking, one early in the first solve, and one well into the fit.
  for (int stopAt : {1, 2, 10}) {
    CountingCheck counting{stopAt};
    EXPECT_THROW(fit::fitCurves({litCurve()}, cell.S, cell.T, {}, counting.check()),
                 fit::FitStopped)
        << stopAt;
    EXPECT_EQ(counting.asked, stopAt);
  }
}

TEST(FitStop, AStoppedFitIsAFitErrorAndLeavesTheNextFitAlone) {
  try {
    fit::fitCurves({litCurve()}, cell.S, cell.T, {}, [] { return true; });
    FAIL() << "not stopped";
  } catch (const fit::FitError& e) {
    EXPECT_STREQ(e.what(), "当てはめを中止しました");
  }
  // The check belonged to that fit only: the next fit on this thread runs to its end.
  const fit::FitResult after = fit::fitCurves({litCurve()}, cell.S, cell.T);
  EXPECT_NEAR(after.cell.Rs, cell.Rs, 1e-6 * cell.Rs);
}

}  // namespace

// Several measured curves in the analysis window's state: each with its fit, or one joint fit.
#include <gtest/gtest.h>

#include "analysis/analysis_state.h"
#include "fit/fit_error.h"

namespace {

const model::CellParameters defaultCell{0.5, 0.01, 10, 5e4, 1e-13, 1, 300};
const std::string fivePoints = "0 -5\n0.2 -4.9\n0.4 -4.5\n0.5 -3\n0.6 0\n";
const std::string threeColumns = "1 0 -6\n2 0.3 -5.5\n3 0.7 0\n";

fit::FitResult resultFor(double Jph) {
  fit::FitResult result;
  result.cell = defaultCell;
  result.cell.Jph = Jph;
  result.figures = model::exactFigures(result.cell);
  return result;
}

analysis::AnalysisState twoCurves() {
  analysis::AnalysisState state;
  state.loadCurve("/lab/a.txt", fivePoints, {});
  fit::ReadOptions columns;
  columns.columns = fit::ColumnChoice{{2, {}}, {3, {}}};
  state.addCurve("/lab/b.txt", threeColumns, columns);
  return state;
}

TEST(SeveralCurves, EachIsShownWithItsColourAndLabel) {
  const analysis::AnalysisState state = twoCurves();
  ASSERT_EQ(state.curveCount(), 2u);
  EXPECT_EQ(state.currentCurve(), 1u);  // the added curve
  EXPECT_EQ(state.loaded()->fileName, "/lab/b.txt");
  const analysis::ChartContent content = state.chartContent(10);
  ASSERT_EQ(content.measured.size(), 2u);
  EXPECT_EQ(content.measured[0].label, "a.txt");
  EXPECT_EQ(content.measured[1].label, "b.txt");
  EXPECT_FALSE(content.measured[0].colour == content.measured[1].colour);
  EXPECT_EQ(content.measured[1].points.size(), 3u);
  // The axes cover both measurements: b's 0.7 V beyond a's 0.6 V.
  EXPECT_EQ(state.shownSpan(true).to, 0.7);
  // Loading replaces them all.
  analysis::AnalysisState replaced = twoCurves();
  replaced.loadCurve("/lab/c.txt", fivePoints, {});
  EXPECT_EQ(replaced.curveCount(), 1u);
  EXPECT_EQ(replaced.chartContent(10).measured.size(), 1u);
}

TEST(SeveralCurves, EachCurveKeepsItsOwnFit) {
  analysis::AnalysisState state = twoCurves();
  ASSERT_TRUE(state.acceptFit(state.generation(), resultFor(0.012)));  // b's
  state.selectCurve(0);
  EXPECT_FALSE(state.fitted());  // a has none yet
  ASSERT_TRUE(state.acceptFit(state.generation(), resultFor(0.01)));
  state.selectCurve(1);
  ASSERT_TRUE(state.fitted());
  EXPECT_EQ(state.fitted()->result.cell.Jph, 0.012);
  // Residuals for every curve against its own fit.
  const analysis::ChartContent content = state.chartContent(10);
  EXPECT_EQ(content.measured[0].residuals.size(), 5u);
  EXPECT_EQ(content.measured[1].residuals.size(), 3u);
}

TEST(SeveralCurves, AFitStartedForAnotherCurrentCurveIsRefused) {
  analysis::AnalysisState state = twoCurves();
  const int started = state.generation();  // a fit of b
  state.selectCurve(0);
  EXPECT_FALSE(state.acceptFit(started, resultFor(0.012)));
  EXPECT_FALSE(state.fitted());
  state.selectCurve(1);
  EXPECT_FALSE(state.fitted());
  // Choosing the curve that is already current changes nothing.
  const int current = state.generation();
  state.selectCurve(1);
  EXPECT_TRUE(state.acceptFit(current, resultFor(0.012)));
}

TEST(SeveralCurves, AJointFitIsEveryCurvesFit) {
  analysis::AnalysisState state = twoCurves();
  ASSERT_EQ(state.measuredCurves().size(), 2u);
  ASSERT_TRUE(state.acceptFit(state.generation(), resultFor(0.011), true));
  for (std::size_t k : {0u, 1u}) {
    state.selectCurve(k);
    ASSERT_TRUE(state.fitted()) << k;
    EXPECT_EQ(state.fitted()->result.cell.Jph, 0.011);
  }
}

TEST(SeveralCurves, ReadAgainEachInItsOwnColumns) {
  analysis::AnalysisState state = twoCurves();
  fit::ReadOptions ampere;
  ampere.unit = fit::CurrentUnit::ampere;
  state.rereadCurve(ampere);
  EXPECT_EQ(state.curve(0).curve.currents[0], -5);
  EXPECT_EQ(state.curve(1).curve.currents[0], -6);  // column 3, as chosen
  EXPECT_EQ(state.curve(1).curve.currentColumn, 3);
  EXPECT_FALSE(state.fitted());
}

}  // namespace

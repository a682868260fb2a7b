// What the analysis window shows, held apart from it: which fit belongs to which curve.
#include "analysis/analysis_state.h"

#include <gtest/gtest.h>

#include "fit/fit_error.h"

namespace {

const model::CellParameters defaultCell{0.5, 0.01, 10, 5e4, 1e-13, 1, 300};
const std::string fivePoints = "0 -5\n0.2 -4.9\n0.4 -4.5\n0.5 -3\n0.6 0\n";

/// A fit's result for `cell`, with figures that mark it as the fit's own.
fit::FitResult resultFor(const model::CellParameters& cell) {
  fit::FitResult result;
  result.cell = cell;
  result.figures = model::exactFigures(cell);
  result.figures.Voc = 123;  // not the cell's: shows whether the figures are taken or computed
  return result;
}

TEST(AnalysisState, AFitOfAReplacedCurveIsRefused) {
  analysis::AnalysisState state;
  state.loadCurve("a.txt", fivePoints, {});
  const int first = state.generation();
  state.loadCurve("b.txt", fivePoints, {});
  EXPECT_FALSE(state.acceptFit(first, resultFor(defaultCell)));
  EXPECT_FALSE(state.fitted());
  EXPECT_TRUE(state.acceptFit(state.generation(), resultFor(defaultCell)));
  ASSERT_TRUE(state.fitted());
  // Reading the same text in another unit is another curve: its fit goes.
  fit::ReadOptions amperes;
  amperes.unit = fit::CurrentUnit::ampere;
  const int fittedGeneration = state.generation();
  state.rereadCurve(amperes);
  EXPECT_FALSE(state.fitted());
  EXPECT_FALSE(state.acceptFit(fittedGeneration, resultFor(defaultCell)));
  EXPECT_DOUBLE_EQ(state.loaded()->curve.currents[0], -5);
}

TEST(AnalysisState, TheFittedCellKeepsTheFitsFigures) {
  analysis::AnalysisState state;
  state.loadCurve("a.txt", fivePoints, {});
  ASSERT_TRUE(state.acceptFit(state.generation(), resultFor(defaultCell)));
  EXPECT_EQ(state.fitted()->solved.figures.Voc, 123);
}

TEST(AnalysisState, AFileThatDoesNotReadChangesNothing) {
  analysis::AnalysisState state;
  state.loadCurve("a.txt", fivePoints, {});
  ASSERT_TRUE(state.acceptFit(state.generation(), resultFor(defaultCell)));
  const int generation = state.generation();
  EXPECT_THROW(state.loadCurve("junk.txt", "0.1 -4.9\n0.2 abc\n", {}), fit::FitError);
  EXPECT_EQ(state.loaded()->fileName, "a.txt");
  EXPECT_TRUE(state.fitted());
  EXPECT_EQ(state.generation(), generation);
}

TEST(AnalysisState, TheSpanCoversTheCellsAndEveryMeasuredVoltage) {
  analysis::AnalysisState state;
  EXPECT_EQ(state.shownSpan().to, 0);  // nothing to show
  state.setInputCell(defaultCell);
  const model::VoltageSpan cellOnly = state.shownSpan();
  EXPECT_GT(cellOnly.to, 0.65);  // beyond Voc 0.655 V
  state.loadCurve("wide.txt", "-0.5 -5\n0 -5\n0.2 -4.9\n0.4 -4.5\n0.5 -3\n3 10\n", {});
  EXPECT_EQ(state.shownSpan().from, -0.5);
  EXPECT_EQ(state.shownSpan().to, 3);
  const analysis::ChartContent content = state.chartContent(50);
  EXPECT_EQ(content.exact.size(), 50u);
  ASSERT_EQ(content.measured.size(), 1u);
  EXPECT_EQ(content.measured[0].points.size(), 6u);
  EXPECT_EQ(content.measured[0].label, "wide.txt");
  EXPECT_TRUE(content.measured[0].residuals.empty());  // no fit yet
  EXPECT_TRUE(content.fitted.empty());
  ASSERT_TRUE(content.exactMaximumPower);
}

TEST(AnalysisState, ACellOutsideTheModelKeepsTheLastOne) {
  analysis::AnalysisState state;
  state.setInputCell(defaultCell);
  model::CellParameters negative = defaultCell;
  negative.Rsh = -1;
  EXPECT_ANY_THROW(state.setInputCell(negative));
  EXPECT_EQ(state.inputCell()->cell.Rsh, 5e4);
}

}  // namespace

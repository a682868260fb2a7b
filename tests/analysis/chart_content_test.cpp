// What the analysis chart is given to draw: residuals, the confidence band, the display units.
#include "analysis/chart_content.h"

#include <gtest/gtest.h>

#include <cmath>

#include "model/single_diode.h"

namespace {

const model::CellParameters defaultCell{0.5, 0.01, 10, 5e4, 1e-13, 1, 300};

/// A fit of `cell` in which only the parameters given a standard error were fitted (the
/// others held), with the correlation `rho` between every two of them.
fit::FitResult fitWithErrors(const model::CellParameters& cell,
                             const fit::PerParameter<std::optional<double>>& errors,
                             double rho = 0) {
  fit::FitResult result;
  result.cell = cell;
  result.standardErrors = {errors[0], errors[1], errors[2], errors[3], errors[4]};
  fit::PerParameter<fit::PerParameter<double>> correlation{};
  for (int i = 0; i < fit::fitted::count; ++i) {
    result.status[i] = errors[i] ? fit::ParameterStatus::ok : fit::ParameterStatus::held;
    for (int j = 0; j < fit::fitted::count; ++j)
      correlation[i][j] = i == j ? 1 : (errors[i] && errors[j] ? rho : 0);
  }
  result.correlation = correlation;
  return result;
}

/// σ_i·∂I/∂p_i at V by the exact model, moving the parameter itself (not the diode's terms).
double exactSensitivity(const model::CellParameters& cell, int parameter, double error, double V) {
  const auto shifted = [&](double delta) {
    model::CellParameters moved = cell;
    double* values[5] = {&moved.Jph, &moved.Rs, &moved.Rsh, &moved.Jo, &moved.n};
    *values[parameter] += delta;
    return model::SingleDiode(moved).current(V);
  };
  const double h = 1e-3 * error;
  return error * (shifted(h) - shifted(-h)) / (2 * h);
}

TEST(ConfidenceBand, EachParameterWidensTheBandByItsOwnSensitivity) {
  // One parameter fitted at a time: the half-width is 1.96·σ·|∂I/∂p|, whatever the unit that
  // parameter enters the current in (Jph and Jo through S, n through a).
  const double errors[5] = {1e-5, 0.5, 2e3, 3e-15, 0.01};
  const model::SingleDiode diode(defaultCell);
  for (int parameter = 0; parameter < 5; ++parameter) {
    SCOPED_TRACE(fit::fittedParameterName(parameter));
    fit::PerParameter<std::optional<double>> given;
    given[parameter] = errors[parameter];
    const std::vector<analysis::BandPoint> band =
        analysis::confidenceBand(fitWithErrors(defaultCell, given), diode, {0, 0.64}, 5);
    ASSERT_EQ(band.size(), 5u);
    for (const analysis::BandPoint& point : band) {
      const double expected =
          1.96 * std::fabs(exactSensitivity(defaultCell, parameter, errors[parameter], point.V));
      const double half = (point.high - point.low) / 2;
      // Where a parameter hardly moves the current, the explicit form's rounding (1e-15 of I)
      // over the step: far below any band that shows.
      const double rounding = 1e-12 * std::fabs(diode.current(point.V));
      EXPECT_NEAR(half, expected, 1e-4 * expected + rounding) << "at " << point.V << " V";
      EXPECT_NEAR((point.high + point.low) / 2, diode.current(point.V), 1e-12);
    }
  }
}

TEST(ConfidenceBand, CorrelationAddsOrCancelsTheParametersShares) {
  // Jph and Rsh: at 0.3 V both lower the current (∂I/∂Jph < 0, ∂I/∂Rsh < 0 in the load
  // convention), so that a positive correlation adds their shares and a negative one cancels.
  const double V = 0.3, errorJph = 1e-5, errorRsh = 2e4;
  const double dJph = exactSensitivity(defaultCell, fit::fitted::Jph, errorJph, V);
  const double dRsh = exactSensitivity(defaultCell, fit::fitted::Rsh, errorRsh, V);
  ASSERT_GT(dJph * dRsh, 0);  // the same sign
  fit::PerParameter<std::optional<double>> given;
  given[fit::fitted::Jph] = errorJph;
  given[fit::fitted::Rsh] = errorRsh;
  const model::SingleDiode diode(defaultCell);
  for (const double rho : {-1.0, -0.5, 0.0, 0.5, 1.0}) {
    SCOPED_TRACE(rho);
    const std::vector<analysis::BandPoint> band =
        analysis::confidenceBand(fitWithErrors(defaultCell, given, rho), diode, {V, V + 0.1}, 2);
    ASSERT_EQ(band.size(), 2u);
    const double expected =
        1.96 * std::sqrt(std::max(0.0, dJph * dJph + dRsh * dRsh + 2 * rho * dJph * dRsh));
    EXPECT_NEAR((band[0].high - band[0].low) / 2, expected, 1e-4 * std::fabs(dJph) + 1e-15);
  }
}

TEST(ConfidenceBand, NoneWithoutACorrelationMatrix) {
  fit::FitResult result;
  result.cell = defaultCell;
  EXPECT_TRUE(
      analysis::confidenceBand(result, model::SingleDiode(defaultCell), {0, 0.6}, 10).empty());
}

TEST(MeasuredSeries, ResidualsAreMeasuredMinusFitted) {
  const model::SingleDiode diode(defaultCell);
  fit::MeasuredCurve curve;
  for (double V : {0.0, 0.2, 0.4, 0.6}) {
    curve.voltages.push_back(V);
    curve.currents.push_back(diode.current(V));
  }
  curve.currents[2] += 1e-4;  // one point off the cell by 0.1 mA
  const analysis::MeasuredSeries series =
      analysis::measuredSeries(curve, &diode, analysis::measuredSeriesColour(1), "a.txt");
  ASSERT_EQ(series.residuals.size(), 4u);
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(series.residuals[k].V, curve.voltages[k]);
    EXPECT_NEAR(series.residuals[k].I, k == 2 ? 1e-4 : 0, 1e-15);
  }
  EXPECT_EQ(series.label, "a.txt");
  EXPECT_TRUE(analysis::measuredSeries(curve, nullptr, {}, "").residuals.empty());
  EXPECT_FALSE(analysis::measuredSeriesColour(0) == analysis::measuredSeriesColour(1));
}

TEST(DisplayUnits, AmperesWhereTheCurrentsPassOneAmpere) {
  struct Case {
    analysis::UnitChoice choice;
    double largest;  // [A]
    bool generator;
    double shownIsc;  // of Isc = −largest
    const char *current, *power;
  };
  using analysis::UnitChoice;
  const Case cases[] = {
      {UnitChoice::automatic, 0.035, false, -35, "mA", "mW"},   // a cell
      {UnitChoice::automatic, 8.954, false, -8.954, "A", "W"},  // a module
      {UnitChoice::automatic, 8.954, true, 8.954, "A", "W"},    // its generator view
      {UnitChoice::automatic, 1, false, -1000, "mA", "mW"},     // 1 A does not pass 1 A
      {UnitChoice::milli, 8.954, false, -8954, "mA", "mW"},     // the user's choice wins
      {UnitChoice::base, 0.035, true, 0.035, "A", "W"},
  };
  for (const Case& c : cases) {
    const analysis::DisplayUnits units = analysis::displayUnits(c.choice, c.largest, c.generator);
    EXPECT_DOUBLE_EQ(units.current(-c.largest), c.shownIsc);
    EXPECT_STREQ(units.currentUnit, c.current);
    EXPECT_STREQ(units.powerUnit, c.power);
    EXPECT_DOUBLE_EQ(units.power(0.5), std::string(c.power) == "W" ? 0.5 : 500);
  }
  EXPECT_EQ(analysis::displayUnits(UnitChoice::base, 0, false).currentLabel("Isc"), "Isc [A]");
}

TEST(DisplayUnits, FiguresInTheUnitsAndConventionShown) {
  using analysis::UnitChoice;
  const model::FigureEntry &Voc = model::figureTable[0], &Isc = model::figureTable[1],
                           &Pmax = model::figureTable[2], &Eta = model::figureTable[6];
  const analysis::DisplayUnits base = analysis::displayUnits(UnitChoice::base, 0, true);
  EXPECT_DOUBLE_EQ(base.figureFactor(Isc), -1);
  EXPECT_DOUBLE_EQ(base.figureFactor(Pmax), 1);
  EXPECT_DOUBLE_EQ(base.figureFactor(Eta), 100);
  EXPECT_EQ(base.figureLabel(Isc), "Isc [A]");
  EXPECT_EQ(base.figureLabel(Pmax), "Pmax [W]");
  EXPECT_EQ(base.figureLabel(Eta), "η [%]");
  EXPECT_EQ(base.figureLabel(model::figureTable[5]), "FF");
  // A result box's text, in mA and the load convention, as shown.
  EXPECT_EQ(base.figureText(Isc, "-4.999"), "0.004999");
  EXPECT_EQ(base.figureText(Pmax, "2.512"), "0.002512");
  EXPECT_EQ(base.figureText(Voc, "0.6"), "0.6");
  const analysis::DisplayUnits milli = analysis::displayUnits(UnitChoice::milli, 9, false);
  EXPECT_DOUBLE_EQ(milli.figureFactor(Isc), 1000);
  EXPECT_EQ(milli.figureLabel(Isc), "Isc [mA]");
  EXPECT_EQ(milli.figureText(Isc, "-4.999"), "-4.999");
  EXPECT_EQ(milli.figureText(Isc, "typed"), std::nullopt);
}

TEST(DisplayUnits, TheAutomaticChoiceFollowsWhatTheScaleFollows) {
  // A module's curve in the input boxes, a cell's measurement loaded.
  analysis::ChartContent content;
  content.exact = {{0, -8.9}, {40, 0}};
  content.measured.push_back({{{0, -0.035}, {0.6, 0}}, {}, {}, "cell.txt"});
  analysis::ChartView view;
  EXPECT_STREQ(analysis::contentUnits(content, view).currentUnit, "mA");
  view.scaleToMeasurement = false;
  EXPECT_STREQ(analysis::contentUnits(content, view).currentUnit, "A");
  view.exact = false;
  EXPECT_STREQ(analysis::contentUnits(content, view).currentUnit, "mA");
}

}  // namespace

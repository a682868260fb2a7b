// The measured curve and its fitted cell at STC, and the figures under a known irradiance.
#include "analysis/stc_view.h"

#include <gtest/gtest.h>

#include <cmath>

#include "model/model_error.h"
#include "model/single_diode.h"
#include "support/shared_cells.h"

namespace {

using model::CellParameters;

double relative(double value, double truth) { return std::fabs(value - truth) / std::fabs(truth); }

/// A 60-cell module at STC and its α_sc [A/K].
const CellParameters moduleAtStc{1, 9.0, 0.3, 300, 1e-10, 66, 298.15};
const model::DeSotoLaw moduleLaw{0.004, 8};

/// The exact curve of `cell` at 40 voltages from short to open circuit.
fit::MeasuredCurve exactCurve(const CellParameters& cell) {
  const model::SingleDiode diode(cell);
  const double Voc = *model::exactFigures(cell).Voc;
  fit::MeasuredCurve curve;
  for (const model::CurvePoint& p : model::sampleCurve(diode, {0, Voc}, 40)) {
    curve.voltages.push_back(p.V);
    curve.currents.push_back(p.I);
  }
  return curve;
}

// A curve made by each law at (G, T) comes back on the reference curve at STC.
TEST(StcView, ACurveMadeByTheLawComesBackOnTheReferenceCurve) {
  model::DeSotoLaw deSoto = moduleLaw;
  deSoto.adjust = 0;
  const model::PvsystLaw pvsyst{0.004, 60, -0.0003, 2500, 5.5};
  const struct {
    conditions::ConditionsLaw law;
    model::OperatingConditions at;
  } cases[] = {
      {deSoto, {800, 318.15}},    {moduleLaw, {800, 318.15}},
      {moduleLaw, {200, 288.15}}, {deSoto, {1000, 298.15}},  // at STC already: nothing moves
      {pvsyst, {800, 318.15}},    {pvsyst, {200, 288.15}},
  };
  for (const auto& c : cases) {
    const CellParameters measured = conditions::cellAtConditions(moduleAtStc, c.law, c.at);
    const analysis::StcView view = analysis::stcView(exactCurve(measured), measured, c.law, c.at);
    SCOPED_TRACE(std::to_string(c.at.G) + (c.law.index() ? " PVsyst" : " De Soto"));
    EXPECT_LE(relative(view.fitted.cell.Jph, moduleAtStc.Jph), 1e-12);
    EXPECT_LE(relative(view.fitted.cell.Jo, moduleAtStc.Jo), 1e-12);
    EXPECT_LE(relative(view.fitted.cell.Rsh, moduleAtStc.Rsh), 1e-12);
    EXPECT_LE(relative(view.fitted.cell.n, moduleAtStc.n), 1e-12);
    EXPECT_EQ(view.fitted.cell.T, moduleAtStc.T);
    ASSERT_EQ(view.measured.size(), 40u);
    const model::SingleDiode stc(moduleAtStc);
    for (const model::CurvePoint& p : view.measured)
      EXPECT_NEAR(p.I, stc.current(p.V), 1e-12 * moduleAtStc.Jph) << p.V;
  }
}

TEST(StcView, AFitAtAnotherTemperatureIsTakenToTheMeasuredOneFirst) {
  const model::OperatingConditions at{800, 318.15};
  const CellParameters measured = model::deSotoCell(moduleAtStc, moduleLaw, at);
  // The same curve fitted with T = 300 K: n absorbs the difference.
  CellParameters fittedAt300 = measured;
  fittedAt300.T = 300;
  fittedAt300.n = measured.n * measured.T / 300;
  const fit::MeasuredCurve curve = exactCurve(measured);
  const analysis::StcView direct = analysis::stcView(curve, measured, moduleLaw, at);
  const analysis::StcView viaOther = analysis::stcView(curve, fittedAt300, moduleLaw, at);
  EXPECT_LE(relative(*viaOther.fitted.figures.Pmax, *direct.fitted.figures.Pmax), 1e-14);
  EXPECT_LE(relative(viaOther.fitted.cell.n, direct.fitted.cell.n), 1e-15);
}

TEST(StcView, ADarkFitHasNoStcView) {
  CellParameters dark = shared_cells::defaultCell;
  dark.Jph = 0;
  fit::MeasuredCurve curve;
  curve.voltages = {0, 0.3, 0.6};
  curve.currents = {0, 1e-9, 1e-4};
  EXPECT_THROW(analysis::stcView(curve, dark, model::DeSotoLaw{}, {800, 300}), model::ModelError);
}

TEST(StcView, EfficiencyUnderTheIrradianceGiven) {
  const CellParameters& cell = shared_cells::defaultCell;
  const model::CellFigures figures = model::exactFigures(cell);
  // 1000 W/m² is the fixed 100 mW/cm²; half of it doubles η; the other figures stay.
  EXPECT_DOUBLE_EQ(*analysis::withIrradiance(figures, cell.S, 1000).Eta, *figures.Eta);
  const model::CellFigures half = analysis::withIrradiance(figures, cell.S, 500);
  EXPECT_DOUBLE_EQ(*half.Eta, 2 * *figures.Eta);
  EXPECT_EQ(half.Pmax, figures.Pmax);
  EXPECT_EQ(*half.Eta, *figures.Pmax / (500e-4 * cell.S));  // one rounding, here exact
  // A cell without a power quadrant has no η under any irradiance.
  CellParameters dark = cell;
  dark.Jph = 0;
  EXPECT_FALSE(analysis::withIrradiance(model::exactFigures(dark), cell.S, 800).Eta);
}

TEST(StcView, CelsiusAndKelvin) {
  EXPECT_EQ(analysis::kelvinFromCelsius(25), 298.15);
  EXPECT_EQ(analysis::kelvinFromCelsius(45), 318.15);
  // Back to °C within half an ulp of the °C, and from there to the same kelvin double.
  for (double kelvin : {298.15, 318.15, 253.15, 150.0, 400.0}) {
    const double celsius = analysis::celsiusFromKelvin(kelvin);
    EXPECT_EQ(analysis::kelvinFromCelsius(celsius), kelvin);
  }
  EXPECT_NEAR(analysis::celsiusFromKelvin(298.15), 25, 1e-13);
}

}  // namespace

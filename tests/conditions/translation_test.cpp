#include "conditions/translation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "fit/cell_fit.h"
#include "model/figures.h"
#include "model/single_diode.h"

namespace {

using conditions::CurvePoints;
using model::CellParameters;
using model::OperatingConditions;

// S, Jph, Rs, Rsh, Jo, n, T: a 60-cell module at STC, and its law
const CellParameters module60{1, 9.0054, 0.2997, 500.86, 6.03e-11, 57.5, 298.15};
const model::DeSotoLaw law60{0.0045, 4};
const OperatingConditions stc{1000, 298.15};

/// `count` points of the exact curve of `cell` from 0 to 1.02·Voc.
CurvePoints exactCurve(const CellParameters& cell, int count) {
  const model::SingleDiode diode(cell);
  const double Voc = *model::exactFigures(cell).Voc;
  CurvePoints points;
  for (int k = 0; k < count; ++k) {
    const double V = 1.02 * Voc * k / (count - 1);
    points.voltages.push_back(V);
    points.currents.push_back(diode.current(V));
  }
  return points;
}

/// The largest −V·I among the points.
double pointsPmax(const CurvePoints& p) {
  double best = 0;
  for (std::size_t k = 0; k < p.voltages.size(); ++k) {
    best = std::max(best, -p.voltages[k] * p.currents[k]);
  }
  return best;
}

const OperatingConditions measuredAt[] = {
    {800, 318.15}, {200, 288.15}, {1100, 338.15}, {500, 273.15}};

// A curve made from the model, fitted and translated by the model, lands on the exact curve
// of the device at the new conditions.
TEST(ModelTranslation, ModelCurvesLandOnTheExactCurve) {
  for (const OperatingConditions from : measuredAt) {
    const CellParameters measuredCell = model::deSotoCell(module60, law60, from);
    const CurvePoints measured = exactCurve(measuredCell, 100);
    fit::MeasuredCurve curve{"made", measured.voltages, measured.currents};
    const fit::FitResult fitted = fit::fitCurves({curve}, 1, from.T);
    const auto translation = conditions::translateByModel(measured, fitted.cell, law60, from, stc);

    const model::SingleDiode exact(module60);
    const double Isc = -exact.current(0);
    for (std::size_t k = 0; k < translation.points.voltages.size(); ++k) {
      EXPECT_LE(
          std::fabs(translation.points.currents[k] - exact.current(translation.points.voltages[k])),
          1e-9 * Isc)
          << from.G << " W/m², " << from.T << " K, point " << k;
    }
    const double Pmax = *model::exactFigures(module60).Pmax;
    EXPECT_LE(std::fabs(*model::exactFigures(translation.translatedCell).Pmax - Pmax), 1e-9 * Pmax);
  }
}

// The procedures with coefficients taken from the model itself (α and β its slopes at the
// measured conditions, Rs its own, κ = 0) come close to the device's Pmax at STC: a wrong sign
// or factor in either would miss by far more than the 2 % allowed here.
TEST(IecProcedures, ComeCloseWithTheModelsOwnCoefficients) {
  const CellParameters target = model::deSotoCell(module60, law60, stc);
  const double Pmax = *model::exactFigures(target).Pmax;
  for (const OperatingConditions from : {OperatingConditions{800, 318.15}, {600, 308.15}}) {
    const CellParameters cell = model::deSotoCell(module60, law60, from);
    const CurvePoints measured = exactCurve(cell, 400);
    const auto figures = model::exactFigures(cell);
    const double h = 0.01;
    const auto up = model::exactFigures(model::deSotoCell(module60, law60, {from.G, from.T + h}));
    const auto down = model::exactFigures(model::deSotoCell(module60, law60, {from.G, from.T - h}));
    const double alpha = -(*up.Isc - *down.Isc) / (2 * h), beta = (*up.Voc - *down.Voc) / (2 * h);
    const double Isc1 = -*figures.Isc, Voc1 = *figures.Voc;

    const CurvePoints one =
        conditions::translateByProcedureOne(measured, Isc1, {alpha, beta, cell.Rs, 0}, from, stc);
    EXPECT_NEAR(pointsPmax(one), Pmax, 0.02 * Pmax) << "procedure 1 from " << from.G;

    const double thermalVoltage =
        cell.n * model::boltzmannConstant * from.T / model::elementaryCharge;
    const CurvePoints two = conditions::translateByProcedureTwo(
        measured, Voc1, {alpha / Isc1, beta / Voc1, thermalVoltage / Voc1, cell.Rs, 0}, from, stc);
    EXPECT_NEAR(pointsPmax(two), Pmax, 0.02 * Pmax) << "procedure 2 from " << from.G;
  }
}

// Procedure 4 on the model's curves, with the model's own α and Rs, its 60 cells and the
// silicon ε: the De Soto law's open-circuit voltage runs to about Ns·Eg(0 K) at 0 K, so the
// procedure's voltage line comes close to the law's; from every corner of the matrix within
// 3 % of the device's Pmax (the procedure's own error here reaches +2.4 %, from 400 W/m² at
// 65 °C; with the temperature term's sign turned it misses by 9–44 % from every T1 ≠ 25 °C).
TEST(IecProcedures, FourComesCloseWithTheModelsOwnCoefficients) {
  const CellParameters target = model::deSotoCell(module60, law60, stc);
  const double Pmax = *model::exactFigures(target).Pmax;
  const OperatingConditions corners[] = {{800, 318.15}, {200, 288.15},  {1100, 348.15},
                                         {400, 338.15}, {1000, 288.15}, {600, 298.15}};
  for (const OperatingConditions from : corners) {
    const CellParameters cell = model::deSotoCell(module60, law60, from);
    const CurvePoints measured = exactCurve(cell, 400);
    const double h = 0.01;
    const auto up = model::exactFigures(model::deSotoCell(module60, law60, {from.G, from.T + h}));
    const auto down = model::exactFigures(model::deSotoCell(module60, law60, {from.G, from.T - h}));
    const double alpha = -(*up.Isc - *down.Isc) / (2 * h);
    const double Isc1 = -*model::exactFigures(cell).Isc;
    const CurvePoints four =
        conditions::translateByProcedureFour(measured, Isc1, {alpha, cell.Rs, 60}, from, stc);
    EXPECT_NEAR(pointsPmax(four), Pmax, 0.03 * Pmax) << from.G << " W/m², " << from.T << " K";
  }
}

// Procedure 4's fixed points: a change of temperature alone moves the current by α·ΔT and
// leaves the voltage Ns·ε where it is; a change of irradiance alone moves the current by
// Isc1·(G2/G1 − 1) and the voltage back by Rs times that.
TEST(IecProcedures, FourKeepsItsFixedPoints) {
  const conditions::ProcedureFourCoefficients c{0.004, 0.3, 60, 1.232};
  const double pivot = 60 * 1.232;
  const CurvePoints measured{{0, 20, pivot}, {-9, -8, 3}};
  struct Case {
    OperatingConditions from, to;
    double currentShift, voltageShiftAtZero, pivotShift;
  };
  const Case cases[] = {
      {{800, 318.15}, {800, 298.15}, -0.004 * 20, 20.0 / 318.15 * pivot, 0},
      {{800, 288.15}, {800, 348.15}, 0.004 * 60, -60.0 / 288.15 * pivot, 0},
      {{500, 298.15}, {1000, 298.15}, 9, -0.3 * 9, -0.3 * 9},
      {{1000, 298.15}, {250, 298.15}, -9 * 0.75, 0.3 * 9 * 0.75, 0.3 * 9 * 0.75},
  };
  for (const Case& k : cases) {
    const CurvePoints moved = conditions::translateByProcedureFour(measured, 9, c, k.from, k.to);
    for (std::size_t p = 0; p < 3; ++p) {
      EXPECT_NEAR(-moved.currents[p], -measured.currents[p] + k.currentShift, 1e-12)
          << k.from.G << " → " << k.to.G << ", point " << p;
    }
    EXPECT_NEAR(moved.voltages[0], k.voltageShiftAtZero, 1e-12) << k.from.T << " → " << k.to.T;
    EXPECT_NEAR(moved.voltages[2], pivot + k.pivotShift, 1e-12) << k.from.T << " → " << k.to.T;
  }
}

// At the conditions it was measured at, a curve stays where it is under every translation.
TEST(Translation, SameConditionsLeaveTheCurve) {
  const OperatingConditions at{800, 318.15};
  const CellParameters cell = model::deSotoCell(module60, law60, at);
  const CurvePoints measured = exactCurve(cell, 30);
  const CurvePoints one =
      conditions::translateByProcedureOne(measured, 7.2, {0.004, -0.12, 0.3, 0.01}, at, at);
  const CurvePoints two =
      conditions::translateByProcedureTwo(measured, 36, {5e-4, -3e-3, 0.05, 0.3, 0.01}, at, at);
  const CurvePoints four =
      conditions::translateByProcedureFour(measured, 7.2, {0.004, 0.3, 60, 1.232}, at, at);
  const auto byModel = conditions::translateByModel(measured, cell, law60, at, at);
  for (std::size_t k = 0; k < measured.voltages.size(); ++k) {
    EXPECT_EQ(one.voltages[k], measured.voltages[k]);
    EXPECT_EQ(one.currents[k], measured.currents[k]);
    EXPECT_EQ(two.voltages[k], measured.voltages[k]);
    EXPECT_EQ(two.currents[k], measured.currents[k]);
    EXPECT_EQ(four.voltages[k], measured.voltages[k]);
    EXPECT_EQ(four.currents[k], measured.currents[k]);
    EXPECT_NEAR(byModel.points.voltages[k], measured.voltages[k], 1e-15 * 40);
    EXPECT_NEAR(byModel.points.currents[k], measured.currents[k], 1e-14 * 9);
  }
}

}  // namespace

namespace {

// A point's departure from the curve is carried as measured, not scaled with the current: a
// curve at 200 W/m² offset by 1 mA lands 1 mA off the STC curve.
TEST(ModelTranslation, PointsKeepTheirDepartureAsMeasured) {
  const OperatingConditions from{200, 318.15};
  const CellParameters before = model::deSotoCell(module60, law60, from);
  CurvePoints measured = exactCurve(before, 50);
  for (double& I : measured.currents) I += 1e-3;
  const CurvePoints moved = conditions::movePointsByModel(measured, before, module60);
  const model::SingleDiode after(module60);
  const double Voc = *model::exactFigures(module60).Voc;
  ASSERT_EQ(moved.voltages.size(), measured.voltages.size());
  for (std::size_t k = 0; k < moved.voltages.size(); ++k) {
    EXPECT_NEAR(moved.currents[k] - after.current(moved.voltages[k]), 1e-3, 1e-12) << k;
  }
  EXPECT_NEAR(moved.voltages.back(), 1.02 * Voc, 1e-12 * Voc);
}

}  // namespace

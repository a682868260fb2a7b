#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "fit/current_residuals.h"
#include "fit/newton_step_residuals.h"
#include "fit/voltage_sensitivity.h"
#include "model/figures.h"
#include "model/single_diode.h"

namespace {

using fit::kUnknowns;

/// A curve of the default cell, its currents moved by a few per mille so that the residuals at
/// the cell's own unknowns are of a measurement's size.
struct Points {
  std::vector<double> V, I;
};

Points measured() {
  const model::SingleDiode diode({0.5, 0.01, 10, 50000, 1e-13, 1, 300});
  Points points;
  for (int k = 0; k < 40; ++k) {
    const double V = -0.1 + 0.8 * k / 39;
    points.V.push_back(V);
    points.I.push_back(diode.current(V) * (1 + 3e-3 * std::sin(k)));
  }
  return points;
}

// IL, Rs, Gsh, ln Io, n: the default cell, and one some way off it.
const fit::Unknowns atTheCell{0.005, 10, 2e-5, std::log(5e-14), 1};
const fit::Unknowns offTheCell{0.0052, 7, 1e-4, std::log(2e-13), 1.1};

/// The analytic Jacobian against central differences, column by column, each within 1e-6 of
/// its column's largest entry.
void expectJacobianMatchesDifferences(const fit::ResidualFunction& residuals,
                                      const fit::Unknowns& x) {
  const std::size_t count = residuals.size();
  std::vector<double> r(count), J(count * kUnknowns), plus(count), minus(count);
  ASSERT_TRUE(residuals.evaluate(x.data(), r.data(), J.data()));
  for (int column = 0; column < kUnknowns; ++column) {
    const double h = 1e-6 * std::max(std::fabs(x[column]), 1e-3);
    fit::Unknowns up = x, down = x;
    up[column] += h;
    down[column] -= h;
    ASSERT_TRUE(residuals.evaluate(up.data(), plus.data(), nullptr));
    ASSERT_TRUE(residuals.evaluate(down.data(), minus.data(), nullptr));
    double largest = 0;
    for (std::size_t k = 0; k < count; ++k) {
      largest = std::max(largest, std::fabs(J[k * kUnknowns + column]));
    }
    for (std::size_t k = 0; k < count; ++k) {
      const double difference = (plus[k] - minus[k]) / (2 * h);
      EXPECT_NEAR(J[k * kUnknowns + column], difference, 1e-6 * largest)
          << "column " << column << ", point " << k;
    }
  }
}

TEST(Residuals, JacobiansMatchDifferences) {
  const Points points = measured();
  const fit::CurrentResiduals current(points.V, points.I, 300);
  const fit::NewtonStepResiduals newtonStep(points.V, points.I, 300);
  for (const fit::Unknowns& x : {atTheCell, offTheCell}) {
    expectJacobianMatchesDifferences(current, x);
    expectJacobianMatchesDifferences(newtonStep, x);
  }
}

// The Newton step from a measured point agrees with the residual to first order: near the cell
// their difference is a small share of the residual, and it grows with the residual's square.
TEST(Residuals, NewtonStepAgreesWithTheResidualToFirstOrder) {
  const Points points = measured();
  const fit::CurrentResiduals current(points.V, points.I, 300);
  const fit::NewtonStepResiduals newtonStep(points.V, points.I, 300);
  std::vector<double> r(points.V.size()), e(points.V.size());
  ASSERT_TRUE(current.evaluate(atTheCell.data(), r.data(), nullptr));
  ASSERT_TRUE(newtonStep.evaluate(atTheCell.data(), e.data(), nullptr));
  double largestResidual = 0;
  for (std::size_t k = 0; k < r.size(); ++k) {
    largestResidual = std::max(largestResidual, std::fabs(r[k]));
    EXPECT_LE(std::fabs(e[k] - r[k]), 0.02 * std::fabs(r[k]) + 1e-18) << k;
  }
  EXPECT_GT(largestResidual, 1e-6);  // the fixture's residuals are not trivially zero
}

// At a cell's own unknowns, the residuals' model current (W form, junction current from W,
// one Newton step) is the exact current within a few ulps of IL over a measured curve's range:
// it subtracts numbers of IL's size near Voc, so IL's ulp is the scale. Cells, a module, and
// Rs = 0, where the current does not come from W.
TEST(Residuals, ModelCurrentIsTheExactCurrentWithinAFewUlpsOfIL) {
  const model::CellParameters cells[] = {{0.5, 0.01, 10, 50000, 1e-13, 1, 300},
                                         {243.36, 0.0365, 0.35, 320, 2e-12, 73, 298.15},
                                         {1, 0.04, 0.01, 200, 1e-12, 1.3, 300},
                                         {1, 0.04, 2, 1e4, 1e-9, 2, 320},
                                         {1, 0.04, 0, 200, 1e-12, 1.3, 300}};
  for (const model::CellParameters& cell : cells) {
    const model::SingleDiode diode(cell);
    const double Voc = *model::exactFigures(cell).Voc;
    std::vector<double> V, zero;
    for (int k = 0; k < 200; ++k) {
      V.push_back(Voc * (-0.1 + 1.12 * k / 199));
      zero.push_back(0);
    }
    const double IL = cell.Jph * cell.S;
    const fit::Unknowns x{IL, cell.Rs, 1 / cell.Rsh, std::log(cell.Jo * cell.S), cell.n};
    std::vector<double> I(V.size());
    ASSERT_TRUE(fit::CurrentResiduals(V, zero, cell.T).evaluate(x.data(), I.data(), nullptr));
    for (std::size_t k = 0; k < V.size(); ++k) {
      EXPECT_LE(std::fabs(I[k] - diode.current(V[k])), 64 * 0x1p-52 * IL)
          << "Rs " << cell.Rs << ", n " << cell.n << ", V " << V[k];
    }
  }
}

TEST(Residuals, NonFiniteModelIsReported) {
  const Points points = measured();
  const fit::CurrentResiduals current(points.V, points.I, 300);
  const fit::NewtonStepResiduals newtonStep(points.V, points.I, 300);
  // n so small that exp(Vd/a) overflows at the curve's upper end.
  const fit::Unknowns overflowing{0.005, 10, 2e-5, std::log(5e-14), 1e-3};
  std::vector<double> r(points.V.size()), J(points.V.size() * kUnknowns);
  EXPECT_FALSE(newtonStep.evaluate(overflowing.data(), r.data(), J.data()));
  EXPECT_FALSE(newtonStep.evaluate(overflowing.data(), r.data(), nullptr));
  fit::Unknowns hugeIo = atTheCell;
  hugeIo[fit::kLogIo] = 800;  // Io beyond a double
  EXPECT_FALSE(current.evaluate(hugeIo.data(), r.data(), J.data()));
}

// The bounded cost says what the full sum says, on either side of the limit, weighted or not,
// and a point that fails is never "below".
TEST(Residuals, CostBelowAgreesWithTheFullCost) {
  const Points points = measured();
  std::vector<double> weights(points.V.size());
  for (std::size_t k = 0; k < weights.size(); ++k) weights[k] = 1 + double(k % 3);
  for (const std::vector<double>* w : {static_cast<const std::vector<double>*>(nullptr),
                                       static_cast<const std::vector<double>*>(&weights)}) {
    const fit::CurrentResiduals residuals(points.V, points.I, 300, w);
    for (const fit::Unknowns& x : {atTheCell, offTheCell}) {
      std::vector<double> r(points.V.size());
      ASSERT_TRUE(residuals.evaluate(x.data(), r.data(), nullptr));
      double cost = 0;
      for (double residual : r) cost += residual * residual / 2;
      EXPECT_TRUE(residuals.costBelow(x.data(), cost * (1 + 1e-9)));
      EXPECT_FALSE(residuals.costBelow(x.data(), cost * (1 - 1e-9)));
      EXPECT_FALSE(residuals.costBelow(x.data(), cost / 1000));  // passed after a few points
      EXPECT_FALSE(residuals.costBelow(x.data(), 0));
    }
  }
  fit::Unknowns hugeIo = atTheCell;
  hugeIo[fit::kLogIo] = 800;  // Io beyond a double
  EXPECT_FALSE(fit::CurrentResiduals(points.V, points.I, 300).costBelow(hugeIo.data(), INFINITY));
}

// The voltage sensitivity is the residuals' slope in ln V: against central differences of the
// residuals at voltages moved by ±1e-6 relative, weighted or not, at the cell and off it; all
// zero where the model fails.
TEST(Residuals, VoltageSensitivityIsTheSlopeInLnV) {
  const Points points = measured();
  std::vector<double> weights(points.V.size());
  for (std::size_t k = 0; k < weights.size(); ++k) weights[k] = 1 + double(k % 3);
  constexpr double h = 1e-6;
  std::vector<double> up(points.V), down(points.V);
  for (std::size_t k = 0; k < up.size(); ++k) up[k] *= 1 + h, down[k] *= 1 - h;
  for (const std::vector<double>* w : {static_cast<const std::vector<double>*>(nullptr),
                                       static_cast<const std::vector<double>*>(&weights)}) {
    for (const fit::Unknowns& x : {atTheCell, offTheCell}) {
      const std::vector<double> s = fit::voltageSensitivity(points.V, points.I, 300, w, x);
      std::vector<double> rUp(up.size()), rDown(down.size());
      ASSERT_TRUE(
          fit::CurrentResiduals(up, points.I, 300, w).evaluate(x.data(), rUp.data(), nullptr));
      ASSERT_TRUE(
          fit::CurrentResiduals(down, points.I, 300, w).evaluate(x.data(), rDown.data(), nullptr));
      ASSERT_EQ(s.size(), points.V.size());
      const double largest = std::fabs(*std::max_element(
          s.begin(), s.end(), [](double a, double b) { return std::fabs(a) < std::fabs(b); }));
      EXPECT_GT(largest, 1e-4);  // the forward points' slopes are of the current's size
      for (std::size_t k = 0; k < s.size(); ++k) {
        EXPECT_NEAR(s[k], (rUp[k] - rDown[k]) / (2 * h), 1e-6 * largest) << "point " << k;
      }
    }
  }
  fit::Unknowns hugeIo = atTheCell;
  hugeIo[fit::kLogIo] = 800;  // Io beyond a double
  const std::vector<double> failed =
      fit::voltageSensitivity(points.V, points.I, 300, nullptr, hugeIo);
  EXPECT_EQ(failed, std::vector<double>(points.V.size(), 0));
}

}  // namespace

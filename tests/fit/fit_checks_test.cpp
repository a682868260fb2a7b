#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "fit/cell_bounds.h"
#include "fit/cell_fit.h"
#include "fit/current_residuals.h"
#include "fit/fit_error.h"
#include "fit/levenberg_marquardt.h"
#include "support/reference_model.h"
#include "support/span_curve.h"

// Every fit is at the least-squares optimum: its RMSE is compared with a slow multi-start that
// shares none of the fit's starts (the true cell and a grid of cells around it, each taken
// down by the minimiser on all the points), over the number of points and over Rs × Rsh.
namespace {

using model::CellParameters;

double openCircuit(const CellParameters& cell) {
  return double(reference::voltage(reference::Terms(cell), 0));
}

/// The lowest RMSE [A] the minimiser reaches from the true cell and from 3 × 3 × 3 cells with
/// Rs, Rsh and n scaled around it (Jph and Jo as true), 1000 iterations each.
double multiStartRmse(const fit::MeasuredCurve& curve, const CellParameters& truth) {
  const fit::CurrentResiduals residuals(curve.voltages, curve.currents, truth.T);
  double lowest = HUGE_VAL;
  for (double rs : {0.3, 1.0, 3.0}) {
    for (double rsh : {0.3, 1.0, 3.0}) {
      for (double n : {0.7, 1.0, 1.4}) {
        const fit::Unknowns start{truth.Jph * truth.S, truth.Rs * rs, 1 / (truth.Rsh * rsh),
                                  std::log(truth.Jo * truth.S), truth.n * n};
        const fit::Minimum m =
            fit::levenbergMarquardt(residuals, start, fit::physicalBounds(), 1000);
        if (fit::converged(m.status)) lowest = std::min(lowest, m.cost);
      }
    }
  }
  return std::sqrt(2 * lowest / double(curve.voltages.size()));
}

/// The fit's RMSE is the multi-start's, or below it, to a millionth, and within `floor` of the
/// photocurrent where the multi-start fits an exact curve to its rounding.
void expectAtTheOptimum(const fit::MeasuredCurve& curve, const CellParameters& truth,
                        const std::string& label, double floor = 1e-12) {
  const double reference = multiStartRmse(curve, truth);
  try {
    const fit::FitResult r = fit::fitCurves({curve}, truth.S, truth.T);
    EXPECT_LE(r.rmse, reference * (1 + 1e-6) + floor * truth.Jph * truth.S)
        << label << ": " << r.rmse << " against " << reference;
  } catch (const fit::FitError& e) {
    // An error is right only where no start reaches an optimum either (a few noisy points
    // whose least-squares optimum lies beyond the model's bounds).
    if (std::isfinite(reference))
      ADD_FAILURE() << label << ": " << e.what() << " (the multi-start reaches " << reference
                    << ")";
  }
}

TEST(EveryFitAtTheOptimum, OverTheNumberOfPoints) {
  const CellParameters cell{0.5, 0.01, 10, 50000, 1e-13, 1, 300};
  const double Voc = openCircuit(cell);
  std::mt19937_64 random(18);
  std::normal_distribution<double> unit(0, 1);
  for (int count = 5; count <= 20; ++count) {
    const fit::MeasuredCurve exact = spanCurve(cell, 0, Voc, count);
    expectAtTheOptimum(exact, cell, "exact " + std::to_string(count));
    fit::MeasuredCurve noisy = spanCurve(cell, -0.1 * Voc, Voc, count);
    for (double& current : noisy.currents) current += 1e-3 * cell.Jph * cell.S * unit(random);
    expectAtTheOptimum(noisy, cell, "noisy " + std::to_string(count));
  }
}

TEST(EveryFitAtTheOptimum, OverSeriesAndShuntResistance) {
  for (double Rs : {1.0, 10.0, 30.0, 100.0, 300.0}) {
    for (double Rsh : {50.0, 100.0, 300.0, 1000.0, 1e4}) {
      const CellParameters cell{0.5, 0.01, Rs, Rsh, 1e-13, 1, 300};
      const double Voc = openCircuit(cell);
      // Rsh = 50 Ω leaves the diode a few 1e-9 of the current at Voc: a nearly straight line
      // along which the fit stops within 1e-9 of the photocurrent of the exact optimum (Rs 1:
      // 7e-10; Rs 300: 3e-11), on shallow dips of the valley the multi-start passes.
      expectAtTheOptimum(spanCurve(cell, -0.1 * Voc, 1.05 * Voc, 40), cell,
                         "Rs " + std::to_string(Rs) + " Rsh " + std::to_string(Rsh),
                         Rsh == 50 ? 1e-9 : 1e-12);
    }
  }
}

}  // namespace

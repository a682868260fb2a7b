// Which estimator gets a cell's parameters back best from curves whose current noise wanders
// slowly, as tracers' sampling gives it, and whether the standard errors then say how far off
// the estimates are. The noise: 0.05 % on each voltage, 0.1 % of Isc on each current,
// correlated from point to point as AR(1) with ρ (0.95, 0.98, 0.99); 50 curves of 100 points
// from −0.1·Voc to 1.02·Voc for each of four cells. For each estimator the fit's library offers
// (ls: least squares; fgls: whitened for the AR(1) correlation estimated at the least-squares
// optimum and refitted), single curves and the joint fit of all 50:
//   error     the median over the curves of Σ over the five parameters of |estimate/truth − 1|
//             (a median: a curve whose shunt the noise hides ends with Rsh on its bound, an
//             infinite relative error)
//   joint     the same sum for one joint fit of the 50 curves
//   coverage  the share of single fits whose 95 % interval (±1.96 standard errors) holds the
//             true value, per parameter (Jph Rs Rsh Jo n); fits without a standard error for a
//             parameter count as not covered
// Run: build/bench/solariv_correlated_noise_study
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "fit/cell_fit.h"
#include "fit/fit_error.h"
#include "model/figures.h"
#include "model/single_diode.h"

namespace {

struct Cell {
  const char* name;
  model::CellParameters parameters;
};

fit::MeasuredCurve correlatedCurve(const model::CellParameters& cell, double rho,
                                   std::mt19937_64& random) {
  const model::SingleDiode diode(cell);
  const double Voc = *model::exactFigures(cell).Voc, Isc = cell.Jph * cell.S;
  std::normal_distribution<double> unit(0, 1);
  fit::MeasuredCurve curve;
  curve.name = "study";
  double wander = unit(random);
  for (int k = 0; k < 100; ++k) {
    const double V = Voc * (-0.1 + 1.12 * k / 99);
    wander = rho * wander + std::sqrt(1 - rho * rho) * unit(random);
    curve.voltages.push_back(V * (1 + 5e-4 * unit(random)));
    curve.currents.push_back(diode.current(V) + 1e-3 * Isc * wander);
  }
  return curve;
}

double errorSum(const model::CellParameters& fitted, const model::CellParameters& truth) {
  return std::fabs(fitted.Jph / truth.Jph - 1) + std::fabs(fitted.Rs / truth.Rs - 1) +
         std::fabs(fitted.Rsh / truth.Rsh - 1) + std::fabs(fitted.Jo / truth.Jo - 1) +
         std::fabs(fitted.n / truth.n - 1);
}

double median(std::vector<double> values) {
  if (values.empty()) return NAN;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void study(const Cell& cell, double rho) {
  const model::CellParameters& truth = cell.parameters;
  std::mt19937_64 random(20261216);
  std::vector<fit::MeasuredCurve> curves;
  curves.reserve(50);
  for (int k = 0; k < 50; ++k) curves.push_back(correlatedCurve(truth, rho, random));
  for (fit::Estimator estimator : {fit::Estimator::leastSquares, fit::Estimator::whitened}) {
    fit::FitOptions options;
    options.estimator = estimator;
    std::vector<double> errors;
    int fitted = 0, failed = 0, covered[fit::fitted::count] = {};
    for (const fit::MeasuredCurve& curve : curves) {
      try {
        const fit::FitResult r = fit::fitCurves({curve}, truth.S, truth.T, options);
        errors.push_back(errorSum(r.cell, truth));
        ++fitted;
        const double values[] = {r.cell.Jph, r.cell.Rs, r.cell.Rsh, r.cell.Jo, r.cell.n};
        const double truths[] = {truth.Jph, truth.Rs, truth.Rsh, truth.Jo, truth.n};
        const std::optional<double> standard[] = {r.standardErrors.Jph, r.standardErrors.Rs,
                                                  r.standardErrors.Rsh, r.standardErrors.Jo,
                                                  r.standardErrors.n};
        for (int p = 0; p < fit::fitted::count; ++p) {
          covered[p] += standard[p] && std::fabs(values[p] - truths[p]) <= 1.96 * *standard[p];
        }
      } catch (const fit::FitError&) {
        ++failed;
      }
    }
    double joint = NAN;
    try {
      joint = errorSum(fit::fitCurves(curves, truth.S, truth.T, options).cell, truth);
    } catch (const fit::FitError&) {
    }
    std::printf("| %-14s | %.2f | %-4s | %8.4f | %8.4f |", cell.name, rho,
                fit::estimatorName(estimator), median(errors), joint);
    for (int p = 0; p < fit::fitted::count; ++p) {
      std::printf(" %3.0f", fitted ? 100.0 * covered[p] / fitted : NAN);
    }
    std::printf(" | %d |\n", failed);
  }
}

}  // namespace

int main() {
  const Cell cells[] = {
      {"default cell", {0.5, 0.01, 10, 50000, 1e-13, 1, 300}},
      {"60-cell module", {243.36, 0.0365, 0.3, 300, 2e-12, 61, 298.15}},
      {"high Rs", {0.5, 0.01, 60, 50000, 1e-13, 1, 300}},
      {"low Rsh", {0.5, 0.01, 10, 150, 1e-13, 1, 300}},
  };
  std::printf(
      "| cell           | rho  | est. |    error |    joint | coverage %% Jph Rs Rsh Jo n "
      "| failed |\n");
  for (double rho : {0.95, 0.98, 0.99}) {
    for (const Cell& cell : cells) study(cell, rho);
  }
}

// Which estimator gets a cell's parameters back best from curves whose current noise wanders
// slowly, as tracers' sampling gives it, and whether the standard errors then say how far off
// the estimates are. The noise: 0.05 % on each voltage, 0.1 % of Isc on each current,
// correlated from point to point as AR(1) with ρ (0 = white, 0.95, 0.98, 0.99); sets of 50
// curves of 100 points from −0.1·Voc to 1.02·Voc for each of four cells. For each estimator
// (ls: least squares; fgls: refitted on the residuals whitened for their estimated noise;
// region: lines near short and open circuit, then the exponential region), single curves and
// the joint fit of each set of 50:
//   error     the median over the fits of Σ over the five parameters of |estimate/truth − 1|
//             (a median: a curve whose shunt the noise hides ends with Rsh on its bound, an
//             infinite relative error)
//   coverage  the share of fits whose 95 % interval (as the fit reports it, fit::interval95)
//             holds the true value, per parameter (Jph Rs Rsh Jo n), among the fits that give
//             the parameter a standard error σ (value ± 1.96·σ, but Rsh's and Jo's on the
//             scales of Gsh and ln Io)
//   ± only    the coverage of Rsh's and Jo's symmetric intervals, value ± 1.96·σ
//   with ±    the share of fits that give one (the others mark the parameter undetermined:
//             its relative error beyond 100 %, or for Jo a decade)
//   all fits  the coverage over all the fits, an undetermined parameter's interval taken as
//             unbounded (it holds the truth): with ± and coverage together, without hiding a
//             shortfall of the fits that do give one
// Run: build/bench/solariv_correlated_noise_study [sets (4)] [ρ …] [estimator …]  (e.g. 20 0 0.98,
// or 60 0.98 region for that estimator alone; all three by default)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "fit/cell_fit.h"
#include "fit/fit_error.h"
#include "fit/parameter_interval.h"
#include "support/wandering_curve.h"

namespace {

constexpr int curvesPerSet = 50, pointsPerCurve = 100;

struct Cell {
  const char* name;
  model::CellParameters parameters;
};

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

/// Errors and coverage of one kind of fit (single or joint) over many fits.
struct Tally {
  std::vector<double> errors;
  int fits = 0, failed = 0, covered[fit::fitted::count] = {},
      symmetricCovered[fit::fitted::count] = {}, given[fit::fitted::count] = {};

  void add(const fit::FitResult& r, const model::CellParameters& truth) {
    errors.push_back(errorSum(r.cell, truth));
    ++fits;
    const double values[] = {r.cell.Jph, r.cell.Rs, r.cell.Rsh, r.cell.Jo, r.cell.n};
    const double truths[] = {truth.Jph, truth.Rs, truth.Rsh, truth.Jo, truth.n};
    const std::optional<double> standard[] = {r.standardErrors.Jph, r.standardErrors.Rs,
                                              r.standardErrors.Rsh, r.standardErrors.Jo,
                                              r.standardErrors.n};
    const auto intervals = fit::intervals95(r.cell, r.standardErrors);
    for (int p = 0; p < fit::fitted::count; ++p) {
      given[p] += bool(standard[p]);
      if (!standard[p]) continue;
      symmetricCovered[p] += std::fabs(values[p] - truths[p]) <= 1.96 * *standard[p];
      const fit::Interval& interval = *intervals[std::size_t(p)];
      covered[p] += interval.low <= truths[p] && (!interval.high || truths[p] <= *interval.high);
    }
  }
  void fitInto(const std::vector<fit::MeasuredCurve>& curves, const model::CellParameters& truth,
               const fit::FitOptions& options) {
    try {
      add(fit::fitCurves(curves, truth.S, truth.T, options), truth);
    } catch (const fit::FitError&) {
      ++failed;
    }
  }
  void print() const {
    std::printf(" %8.4f |", median(errors));
    for (int p = 0; p < fit::fitted::count; ++p) {
      std::printf(" %3.0f", given[p] ? 100.0 * covered[p] / given[p] : NAN);
    }
    std::printf(" |");
    for (int p : {fit::fitted::Rsh, fit::fitted::Jo}) {
      std::printf(" %3.0f", given[p] ? 100.0 * symmetricCovered[p] / given[p] : NAN);
    }
    std::printf(" |");
    for (int p = 0; p < fit::fitted::count; ++p) {
      std::printf(" %3.0f", fits ? 100.0 * given[p] / fits : NAN);
    }
    std::printf(" |");
    for (int p = 0; p < fit::fitted::count; ++p) {
      std::printf(" %3.0f", fits ? 100.0 * (covered[p] + fits - given[p]) / fits : NAN);
    }
    std::printf(" | %3d |", failed);
  }
};

void study(const Cell& cell, double rho, int sets, const std::vector<fit::Estimator>& estimators) {
  const model::CellParameters& truth = cell.parameters;
  std::mt19937_64 random(20261216);
  std::vector<std::vector<fit::MeasuredCurve>> curves(static_cast<std::size_t>(sets));
  for (auto& set : curves) {
    for (int k = 0; k < curvesPerSet; ++k) set.push_back(wanderingCurve(truth, rho, random));
  }
  for (fit::Estimator estimator : estimators) {
    fit::FitOptions options;
    options.estimator = estimator;
    Tally single, joint;
    for (const auto& set : curves) {
      for (const fit::MeasuredCurve& curve : set) single.fitInto({curve}, truth, options);
      joint.fitInto(set, truth, options);
    }
    std::printf("| %-15s | %.2f | %-6s |", cell.name, rho, fit::estimatorName(estimator));
    single.print();
    joint.print();
    std::printf("\n");
    std::fflush(stdout);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int sets = argc > 1 ? std::max(1, std::atoi(argv[1])) : 4;
  std::vector<double> rhos;
  std::vector<fit::Estimator> estimators;
  for (int a = 2; a < argc; ++a) {
    if (const auto estimator = fit::estimatorNamed(argv[a])) {
      estimators.push_back(*estimator);
    } else {
      rhos.push_back(std::atof(argv[a]));
    }
  }
  if (rhos.empty()) rhos = {0, 0.95, 0.98, 0.99};
  if (estimators.empty()) {
    estimators = {fit::Estimator::leastSquares, fit::Estimator::whitened, fit::Estimator::region};
  }
  const Cell cells[] = {
      {"default cell", {0.5, 0.01, 10, 50000, 1e-13, 1, 300}},
      {"60-cell module", {243.36, 0.0365, 0.3, 300, 2e-12, 61, 298.15}},
      {"high Rs (60 Ω)", {0.5, 0.01, 60, 50000, 1e-13, 1, 300}},
      {"low Rsh (150 Ω)", {0.5, 0.01, 10, 150, 1e-13, 1, 300}},
  };
  std::printf("%d sets of %d curves of %d points a cell\n", sets, curvesPerSet, pointsPerCurve);
  std::printf(
      "| cell            | rho  | est.   | single: error | coverage %% Jph Rs Rsh Jo n "
      "| ± only Rsh Jo | with ± %% | all fits %% | failed "
      "| joint: error | coverage %% | ± only | with ± %% | all fits %% | failed |\n");
  for (double rho : rhos) {
    for (const Cell& cell : cells) study(cell, rho, sets, estimators);
  }
}

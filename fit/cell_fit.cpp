#include "cell_fit.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <set>
#include <cstdlib>

#include "current_residuals.h"
#include "fit_error.h"
#include "initial_estimate.h"
#include "levenberg_marquardt.h"
#include "model/model_error.h"

namespace fit {
namespace {

/// How many of the starts are taken to the end at the most, and how many iterations each.
constexpr std::size_t maxSolves = 4;
constexpr int maxIterations = 400;
/// The approximation's optimum is only a start for the last solve: it is found to this share
/// of its cost, and two of them whose costs agree to ten times that are taken as the same.
constexpr double approximateTolerance = 1e-8;
constexpr double sameOptimum = 10 * approximateTolerance;

/// Standard errors of Jph, Rs, Rsh, Jo and n: the residuals' Jacobian in those parameters
/// (chain rule from the unknowns), columns scaled to unit length for the inversion.
StandardErrors standardErrors(const CurrentResiduals& residuals, const Unknowns& x, double S,
                              double cost) {
  const std::size_t count = residuals.size();
  if (count <= kUnknowns) return {};
  Eigen::Matrix<double, Eigen::Dynamic, kUnknowns, Eigen::RowMajor> J(count, kUnknowns);
  std::vector<double> r(count);
  if (!residuals.evaluate(x.data(), r.data(), J.data())) return {};
  // d(unknown)/d(parameter): IL = Jph·S, Gsh = 1/Rsh, ln Io = ln(Jo·S).
  const double Jo = std::exp(x[kLogIo]) / S;
  const double chain[kUnknowns] = {S, 1, -x[kGsh] * x[kGsh], 1 / Jo, 1};
  for (int column = 0; column < kUnknowns; ++column) J.col(column) *= chain[column];
  Eigen::Matrix<double, kUnknowns, 1> scale;
  for (int column = 0; column < kUnknowns; ++column) {
    scale[column] = J.col(column).norm();
    if (!(scale[column] > 0)) return {};
    J.col(column) /= scale[column];
  }
  const Eigen::Matrix<double, kUnknowns, kUnknowns> normal = J.transpose() * J;
  const Eigen::FullPivLU<Eigen::Matrix<double, kUnknowns, kUnknowns>> lu(normal);
  if (!lu.isInvertible()) return {};
  const Eigen::Matrix<double, kUnknowns, kUnknowns> inverse = lu.inverse();
  const double variance = 2 * cost / double(count - kUnknowns);  // the cost is ½·Σr²
  std::optional<double> errors[kUnknowns];
  for (int k = 0; k < kUnknowns; ++k) {
    const double value = std::sqrt(variance * inverse(k, k)) / scale[k];
    if (std::isfinite(value)) errors[k] = value;
  }
  return {errors[0], errors[1], errors[2], errors[3], errors[4]};
}

void checkGiven(const char* name, double value) {
  if (!(value > 0) || !std::isfinite(value)) {
    throw FitError(std::string(name) + " は正の有限の数でなければなりません");
  }
}

}  // namespace

FitResult fitCurves(const std::vector<MeasuredCurve>& curves, double S, double T) {
  checkGiven("S", S);
  checkGiven("T", T);
  FitResult result;
  std::vector<double> V, I;
  for (const MeasuredCurve& curve : curves) {
    result.files.push_back(curve.name);
    result.skippedLines += curve.skippedLines;
    V.insert(V.end(), curve.voltages.begin(), curve.voltages.end());
    I.insert(I.end(), curve.currents.begin(), curve.currents.end());
  }
  const std::string name = result.files.empty() ? std::string("(なし)") : result.files.front();
  if (!curves.empty()) result.sign = curves.front().sign;
  result.points = int(V.size());
  if (std::set<double>(V.begin(), V.end()).size() < kUnknowns) {
    throw FitError(name + ": 電圧の異なる点が " + std::to_string(int(kUnknowns)) +
                   " つ以上必要です");
  }

  // The best few starts in turn, each taken to the optimum of the Newton-step residuals;
  // once two of them reach the same lowest optimum, no other start is likely to find a lower
  // one, and the rest are not tried. That optimum is then refined on the true residuals, a few
  // steps away.
  const NewtonStepResiduals approximation(V, I, T);
  const std::vector<Unknowns> starts = initialEstimates(V, I, T);
  // Costs below a 1e-12 relative RMS residual are a perfect fit, equal whatever their value.
  double currentsSquared = 0;
  for (double current : I) currentsSquared += current * current / 2;
  Stopping stopping{approximateTolerance, 0, 1e-24 * currentsSquared};
  std::optional<Minimum> nearest;
  for (std::size_t k = 0; k < std::min(starts.size(), maxSolves); ++k) {
    // A later start need only come close enough to the best cost to show it is the same.
    if (nearest) stopping.enough = (1 + sameOptimum) * nearest->cost;
    const Minimum minimum =
        levenbergMarquardt(approximation, starts[k], physicalBounds(), maxIterations, stopping);
    if (!minimum.converged) continue;
    if (nearest && std::fabs(minimum.cost - nearest->cost) <=
                       sameOptimum * nearest->cost + stopping.negligible) {
      break;
    }
    if (!nearest || minimum.cost < nearest->cost) nearest = minimum;
  }
  const CurrentResiduals residuals(V, I, T);
  std::optional<Minimum> best;
  // The polish starts next to the optimum: hardly damped, so that the flat directions move.
  Stopping polish;
  polish.firstDamping = 1e-14;
#ifdef LM_TUNE
  if (std::getenv("MU0P")) polish.firstDamping = std::atof(std::getenv("MU0P"));
#endif
  if (nearest) {
    best = levenbergMarquardt(residuals, nearest->x, physicalBounds(), maxIterations, polish);
  }
  if (!best || !best->converged) throw FitError(name + ": 当てはめが収束しません");

  const Unknowns& x = best->x;
  result.cell = {S, x[kIL] / S, x[kRs], 1 / x[kGsh], std::exp(x[kLogIo]) / S, x[kN], T};
  try {
    result.figures = model::exactFigures(result.cell);
  } catch (const model::ModelError& e) {
    throw FitError(name + ": 当てはめた電池がモデルの範囲外です: " + e.what());
  }
  result.rmse = std::sqrt(2 * best->cost / double(V.size()));
  result.standardErrors = standardErrors(residuals, x, S, best->cost);
  return result;
}

}  // namespace fit

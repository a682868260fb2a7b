#include "cell_fit.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>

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
/// At most this many of the points, evenly taken, find the approximate optimum: enough to tell
/// its basin, which the last solve, on all the points, then goes down.
constexpr std::size_t approximatePoints = 50;

/// Standard errors of Jph, Rs, Rsh, Jo and n from the covariance of the unknowns at the
/// optimum, by the chain rule; inverted with the unknowns scaled to a unit diagonal.
StandardErrors standardErrors(const Minimum& optimum, std::size_t count, double S) {
  if (count <= kUnknowns) return {};
  using Square = Eigen::Matrix<double, kUnknowns, kUnknowns>;
  const Square normal =
      Eigen::Map<const Eigen::Matrix<double, kUnknowns, kUnknowns, Eigen::RowMajor>>(
          optimum.normal.data());
  const Eigen::Matrix<double, kUnknowns, 1> scale = normal.diagonal().cwiseSqrt();
  if (!(scale.minCoeff() > 0) || !scale.allFinite()) return {};
  const Square scaled =
      scale.cwiseInverse().asDiagonal() * normal * scale.cwiseInverse().asDiagonal();
  const Eigen::FullPivLU<Square> lu(scaled);
  if (!lu.isInvertible()) return {};
  const Square inverse = lu.inverse();
  const double variance = 2 * optimum.cost / double(count - kUnknowns);  // the cost is ½·Σr²
  // d(parameter)/d(unknown): Jph = IL/S, Rsh = 1/Gsh, Jo = exp(ln Io)/S.
  const Unknowns& x = optimum.x;
  const double chain[kUnknowns] = {1 / S, 1, 1 / (x[kGsh] * x[kGsh]), std::exp(x[kLogIo]) / S, 1};
  std::optional<double> errors[kUnknowns];
  for (int k = 0; k < kUnknowns; ++k) {
    const double value = chain[k] * std::sqrt(variance * inverse(k, k)) / scale[k];
    if (std::isfinite(value)) errors[k] = value;
  }
  return {errors[0], errors[1], errors[2], errors[3], errors[4]};
}

/// The lowest optimum of the Newton-step residuals that the best few starts reach, in turn:
/// once two of them reach the same lowest optimum, no other start is likely to find a lower
/// one, and the rest are not tried. Nothing when no start converges.
std::optional<Minimum> approximateOptimum(const std::vector<double>& V,
                                          const std::vector<double>& I, double T) {
  const NewtonStepResiduals approximation(V, I, T);
  const std::vector<Unknowns> starts = initialEstimates(V, I, T);
  // Costs below a 1e-12 relative RMS residual are a perfect fit, equal whatever their value.
  double currentsSquared = 0;
  for (double current : I) currentsSquared += current * current / 2;
  SolveSettings settings{approximateTolerance, 0, 1e-24 * currentsSquared};
  std::optional<Minimum> lowest;
  for (std::size_t k = 0; k < std::min(starts.size(), maxSolves); ++k) {
    // A later start need only come close enough to the lowest cost to show it is the same.
    if (lowest) settings.enough = (1 + sameOptimum) * lowest->cost;
    const Minimum minimum =
        levenbergMarquardt(approximation, starts[k], physicalBounds(), maxIterations, settings);
    if (!minimum.converged) continue;
    if (lowest && std::fabs(minimum.cost - lowest->cost) <=
                      sameOptimum * lowest->cost + settings.negligible) {
      break;
    }
    if (!lowest || minimum.cost < lowest->cost) lowest = minimum;
  }
  return lowest;
}

std::size_t distinctCount(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return std::size_t(std::unique(values.begin(), values.end()) - values.begin());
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
  const std::size_t voltages = distinctCount(V);
  if (voltages < kUnknowns) {
    throw FitError(name + ": 電圧の異なる点が " + std::to_string(int(kUnknowns)) +
                   " つ以上必要です");
  }

  // The optimum of the Newton-step residuals, of a share of the points where they are many.
  std::optional<Minimum> nearest;
  if (V.size() > approximatePoints) {
    std::vector<double> fewV, fewI;
    const std::size_t stride = (V.size() + approximatePoints - 1) / approximatePoints;
    for (std::size_t k = 0; k < V.size(); k += stride) {
      fewV.push_back(V[k]);
      fewI.push_back(I[k]);
    }
    // Only where the points taken still show the curve: different voltages for the unknowns
    // twice over, and at least half as many as so many points could have.
    if (std::size_t fewVoltages = distinctCount(fewV);
        fewVoltages >= 2 * std::size_t(kUnknowns) &&
        2 * fewVoltages >= std::min(voltages, fewV.size())) {
      nearest = approximateOptimum(fewV, fewI, T);
    }
  }
  if (!nearest) nearest = approximateOptimum(V, I, T);
  // From there a few steps on the true residuals of all the points reach their optimum, with
  // the flat directions free to move from the first step.
  SolveSettings polish;
  polish.firstDamping = 1e-14;
  const CurrentResiduals residuals(V, I, T);
  std::optional<Minimum> best;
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
  result.standardErrors = standardErrors(*best, V.size(), S);
  return result;
}

}  // namespace fit

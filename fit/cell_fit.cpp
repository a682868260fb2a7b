#include "cell_fit.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "calc/number_text.h"
#include "cell_bounds.h"
#include "current_residuals.h"
#include "dark_curve.h"
#include "fit_error.h"
#include "initial_estimate.h"
#include "levenberg_marquardt.h"
#include "model/model_error.h"
#include "newton_step_residuals.h"
#include "point_sample.h"
#include "region_estimate.h"
#include "voltage_noise_bias.h"
#include "voltage_sensitivity.h"
#include "whitened_residuals.h"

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
/// its basin, which the last solve, on all the points, then goes down (on the varied set of
/// the benchmark, 25 take a tenth less work than 50 and 20 another 4 % less than 25, with the
/// same optima: costs within 1e-13, parameters within the solver's tolerance, 3e-6 in Rsh).
constexpr std::size_t approximatePoints = 20;
/// The relative weights' floor, as a share of the largest current: a point at I = 0 counts as
/// one a millionth of the curve's scale.
constexpr double weightFloor = 1e-6;

/// The points of the curves within the range, one after another, and where each curve begins.
struct Points {
  std::vector<double> V, I;
  std::vector<std::size_t> curveStarts;
};

/// w_k = 1/max(|I_k|, 1e-6·max|I|): each residual relative to its own current.
std::vector<double> relativeWeights(const std::vector<double>& I) {
  double largest = 0;
  for (double current : I) largest = std::max(largest, std::fabs(current));
  std::vector<double> weights;
  weights.reserve(I.size());
  for (double current : I)
    weights.push_back(1 / std::max(std::fabs(current), weightFloor * largest));
  return weights;
}

/// The physical bounds, with the unknown of each held parameter pinned to its value (the
/// fitted parameters and the unknowns share their order).
Bounds boundsHolding(const PerParameter<std::optional<double>>& held, double S) {
  Bounds bounds = physicalBounds();
  const auto pin = [&](int k, double x) {
    if (!std::isfinite(*held[k]) || !(x >= bounds.lower[k] && x <= bounds.upper[k])) {
      throw FitError(std::string(fittedParameterName(k)) + " の固定値 " +
                     calc::formatGeneral(*held[k]) + " はモデルの範囲外です");
    }
    bounds.lower[k] = bounds.upper[k] = x;
  };
  if (held[fitted::Jph]) pin(kIL, *held[fitted::Jph] * S);
  if (held[fitted::Rs]) pin(kRs, *held[fitted::Rs]);
  if (held[fitted::Rsh]) pin(kGsh, 1 / *held[fitted::Rsh]);
  if (held[fitted::Jo]) pin(kLogIo, std::log(*held[fitted::Jo] * S));
  if (held[fitted::n]) pin(kN, *held[fitted::n]);
  return bounds;
}

/// The lowest optimum of the Newton-step residuals that the best few starts reach, in turn:
/// once two of them reach the same lowest optimum, no other start is likely to find a lower
/// one, and the rest are not tried. Nothing when no start converges.
std::optional<Minimum> approximateOptimum(const std::vector<double>& V,
                                          const std::vector<double>& I,
                                          const std::vector<double>* weights, double T,
                                          const std::vector<Unknowns>& starts,
                                          const Bounds& bounds) {
  const NewtonStepResiduals approximation(V, I, T, weights);
  // Costs below a 1e-12 relative RMS residual are a perfect fit, equal whatever their value.
  double currentsSquared = 0;
  for (std::size_t k = 0; k < I.size(); ++k) {
    const double weighted = weights ? I[k] * (*weights)[k] : I[k];
    currentsSquared += weighted * weighted / 2;
  }
  SolveSettings settings{approximateTolerance, 0, 1e-24 * currentsSquared};
  std::optional<Minimum> lowest;
  for (std::size_t k = 0; k < std::min(starts.size(), maxSolves); ++k) {
    // A later start need only come close enough to the lowest cost to show it is the same.
    if (lowest) settings.knownCost = (1 + sameOptimum) * lowest->cost;
    const Minimum minimum =
        levenbergMarquardt(approximation, starts[k], bounds, maxIterations, settings);
    if (!converged(minimum.status)) continue;
    if (lowest && std::fabs(minimum.cost - lowest->cost) <=
                      sameOptimum * lowest->cost + settings.roundingCost) {
      break;
    }
    if (!lowest || minimum.cost < lowest->cost) lowest = minimum;
  }
  return lowest;
}

void checkGiven(const char* name, double value) {
  if (!(value > 0) || !std::isfinite(value)) {
    throw FitError(std::string(name) + " は正の有限の数でなければなりません");
  }
}

Points pointsWithin(const std::vector<MeasuredCurve>& curves,
                    const std::optional<VoltageRange>& range) {
  Points points;
  std::size_t count = 0;
  for (const MeasuredCurve& curve : curves) count += curve.voltages.size();
  points.V.reserve(count);
  points.I.reserve(count);
  for (const MeasuredCurve& curve : curves) {
    points.curveStarts.push_back(points.V.size());
    for (std::size_t k = 0; k < curve.voltages.size(); ++k) {
      const double V = curve.voltages[k];
      if (range && !(V >= range->low && V <= range->high)) continue;
      points.V.push_back(V);
      points.I.push_back(curve.currents[k]);
    }
  }
  return points;
}

/// The optimum of the true residuals from the approximate optimum of `starts`, found on a share
/// of the points where they are many.
std::optional<Minimum> solveFrom(const std::vector<Unknowns>& starts, const Points& points,
                                 const std::vector<double>* weights, double T,
                                 const Bounds& bounds) {
  const std::vector<double>&V = points.V, &I = points.I;
  std::optional<Minimum> nearest;
  if (const std::optional<PointSample> few = evenlyTaken(V, I, weights, approximatePoints)) {
    nearest =
        approximateOptimum(few->V, few->I, weights ? &few->weights : nullptr, T, starts, bounds);
  }
  if (!nearest) nearest = approximateOptimum(V, I, weights, T, starts, bounds);
  if (!nearest) return std::nullopt;
  // From there a few steps on the true residuals of all the points reach their optimum, with
  // the flat directions free to move from the first step.
  SolveSettings polish;
  polish.firstDamping = 1e-14;
  const CurrentResiduals residuals(V, I, T, weights);
  return levenbergMarquardt(residuals, nearest->x, bounds, maxIterations, polish);
}

/// True when the optimum has lost its diode (Io or n on a bound), the straight-line minimum
/// that a curve of few points or a poor start can fall into.
bool diodeLost(const Minimum& m, const Bounds& bounds) {
  const auto onBound = [&](int k) {
    return bounds.lower[k] < bounds.upper[k] &&
           (m.x[k] <= bounds.lower[k] || m.x[k] >= bounds.upper[k]);
  };
  return onBound(kLogIo) || onBound(kN);
}

/// True when one of the first `tried` starts, which the solves began from, already has a lower
/// cost on the true residuals than `optimum`: a solve has gone astray, and the result is a
/// defect.
bool beatenByAStart(const Minimum& optimum, const std::vector<Unknowns>& starts, std::size_t tried,
                    const CurrentResiduals& residuals) {
  for (std::size_t k = 0; k < std::min(starts.size(), tried); ++k) {
    if (residuals.costBelow(starts[k].data(), optimum.cost * (1 - 1e-9))) return true;
  }
  return false;
}

/// One warning line for each parameter that is not ok nor held, and for the residual chosen
/// for a dark curve; `wandering` as in UnknownsCovariance.
void warn(FitResult& result, bool dark, bool automaticResidual,
          const std::array<bool, kUnknowns>& wandering) {
  for (int k = 0; k < kUnknowns; ++k) {
    if (dark && k == kIL) continue;  // a dark curve's Jph is 0, on its bound or next to it
    std::string warning =
        statusWarning(fittedParameterName(k), result.status[k], wandering[std::size_t(k)]);
    if (!warning.empty()) result.warnings.push_back(std::move(warning));
  }
  if (dark && automaticResidual) {
    result.warnings.emplace_back("暗い曲線です: 各点の電流に対する相対残差で当てはめました");
  }
}

const char* stopReason(const std::optional<Minimum>& m) {
  if (!m) return "どの初期値からも最適点に届きません";
  switch (m->status) {
    case SolveStatus::iterationLimit:
      return "反復の上限に達しました";
    case SolveStatus::stuck:
      return "どの歩みもモデルの範囲外です";
    case SolveStatus::startFailed:
      return "初期値でモデルが計算できません";
    default:
      return "";
  }
}

}  // namespace

FitResult fitCurves(const std::vector<MeasuredCurve>& curves, double S, double T) {
  return fitCurves(curves, S, T, FitOptions{});
}

FitResult fitCurves(const std::vector<MeasuredCurve>& curves, double S, double T,
                    const FitOptions& options) {
  checkGiven("S", S);
  checkGiven("T", T);
  FitResult result;
  for (const MeasuredCurve& curve : curves) {
    result.files.push_back(curve.name);
    result.skippedLines += curve.skippedLines;
  }
  const std::string name = result.files.empty() ? std::string("(なし)") : result.files.front();
  if (!curves.empty()) result.sign = curves.front().sign;
  if (options.range && !(options.range->low <= options.range->high)) {
    throw FitError("電圧の範囲は 下限:上限 の順でなければなりません");
  }
  const Bounds bounds = boundsHolding(options.held, S);
  result.held = options.held;
  result.estimator = options.estimator;

  const Points points = pointsWithin(curves, options.range);
  const std::vector<double>&V = points.V, &I = points.I;
  result.points = int(V.size());
  int freeCount = 0;
  for (int k = 0; k < kUnknowns; ++k) freeCount += !options.held[k];
  const std::size_t voltages = distinctCount(V);
  if (voltages < std::size_t(std::max(freeCount, 1))) {
    throw FitError(name + ": 電圧の異なる点が " + std::to_string(std::max(freeCount, 1)) +
                   " つ以上必要です" + (options.range ? " (範囲内に)" : ""));
  }
  result.rangeUsed = {*std::min_element(V.begin(), V.end()), *std::max_element(V.begin(), V.end())};
  result.measured = measuredFigures(V, I);

  const bool dark = isDarkCurve(V, I);
  result.residual = options.residual == ResidualChoice::automatic
                        ? (dark ? ResidualChoice::relative : ResidualChoice::absolute)
                        : options.residual;
  std::vector<double> weightValues;
  if (result.residual == ResidualChoice::relative) weightValues = relativeWeights(I);
  const std::vector<double>* weights = weightValues.empty() ? nullptr : &weightValues;

  std::vector<Unknowns> starts =
      dark ? darkEstimates(V, I, weights ? weightValues : std::vector<double>(V.size(), 1), T)
           : initialEstimates(V, I, T, options.held[fitted::Rs], options.held[fitted::n]);
  for (Unknowns& start : starts) start = bounds.clamped(start);
  const CurrentResiduals residuals(V, I, T, weights);
  // A result that did not converge, has lost its diode, or costs more than a start it came
  // from is a defect, never the answer.
  const auto sound = [&](const std::optional<Minimum>& m, std::size_t startsTried) {
    return m && converged(m->status) && !diodeLost(*m, bounds) &&
           !beatenByAStart(*m, starts, startsTried, residuals);
  };
  // The lower of two converged optima, or the one that converged.
  const auto keepLower = [](std::optional<Minimum>& kept, const std::optional<Minimum>& other) {
    if (!other || !converged(other->status)) return;
    if (!kept || !converged(kept->status) || other->cost < kept->cost) kept = other;
  };
  // The best-ranked start alone: most curves' optimum lies in its basin.
  std::optional<Minimum> best = solveFrom({starts.front()}, points, weights, T, bounds);
  // Else the best few starts until two of them agree on the lowest optimum.
  if (!sound(best, 1)) keepLower(best, solveFrom(starts, points, weights, T, bounds));
  // Still unsound: every start taken to the end on its own; the lowest converged optimum is
  // the answer.
  if (!sound(best, maxSolves)) {
    if (!dark) {
      starts = initialEstimates(V, I, T, options.held[fitted::Rs], options.held[fitted::n], true);
      for (Unknowns& start : starts) start = bounds.clamped(start);
    }
    for (const Unknowns& start : starts)
      keepLower(best, solveFrom({start}, points, weights, T, bounds));
  }
  if (!best || !converged(best->status)) {
    throw FitError(name + ": 当てはめが収束しません (" + stopReason(best) + ")");
  }

  // The rounding of the points' currents as weighted: ε·|I_k·w_k|, ε = 1e-15.
  double roundingVariance = 0;
  for (std::size_t k = 0; k < I.size(); ++k) {
    const double weighted = 1e-15 * I[k] * (weights ? weightValues[k] : 1);
    roundingVariance += weighted * weighted / double(I.size());
  }
  // The whitened estimate: the noise model of the least-squares residuals (where they are
  // correlated), the fit repeated on the residuals whitened for it, twice, the second time
  // with the noise of the first whitened optimum's residuals.
  const CurrentResiduals plain(V, I, T, weights);
  // The noise model and the covariance both ask for it at the same optimum: computed once.
  std::optional<std::pair<Unknowns, std::vector<double>>> lastSensitivity;
  const VoltageSensitivity sensitivity = [&](const Unknowns& at) {
    if (!lastSensitivity || lastSensitivity->first != at) {
      lastSensitivity.emplace(at, voltageSensitivity(V, I, T, weights, at));
    }
    return lastSensitivity->second;
  };
  // best->at is what the residual function best was solved on gives at best->x: plain's, or
  // that of the whitened residuals it was last refitted on. False when it is not the
  // estimate's own (a second refit that failed leaves best on the first one's whitening).
  bool bestEvaluated = true;
  std::optional<NoiseFilter> filter;
  std::optional<WhitenedResiduals> whitened;
  NoiseModel whitenedNoise;
  // Whether the least-squares residuals at best are correlated, where the whitening has asked:
  // the covariance asks the same of the same residuals.
  std::optional<bool> leastSquaresCorrelated;
  // Residuals at the model's own computing error (an exact curve) are no noise to whiten.
  if (options.estimator == Estimator::whitened &&
      2 * best->cost / double(V.size()) > 1e6 * roundingVariance) {
    for (int round = 0; round < 2; ++round) {
      const std::vector<double> s = sensitivity(best->x);
      const std::array<bool, kUnknowns> free = freeUnknowns(best->x, bounds);
      // correlatedNoise's two steps at the least-squares optimum, whose residuals best has.
      if (round == 0) {
        leastSquaresCorrelated = residualsCorrelated(best->at.residuals, points.curveStarts, s);
      }
      const std::optional<NoiseModel> noise =
          round > 0 ? correlatedNoise(plain, best->x, free, points.curveStarts, s)
          : *leastSquaresCorrelated
              ? estimateNoise({best->at.residuals, best->at.jacobian, free, points.curveStarts, s})
              : std::nullopt;
      if (!noise) break;
      filter.emplace(*noise, V.size(), points.curveStarts, s);
      whitenedNoise = *noise;
      whitened.emplace(plain, *filter);
      SolveSettings polish;
      polish.firstDamping = 1e-14;
      const Minimum refit = levenbergMarquardt(*whitened, best->x, bounds, maxIterations, polish);
      if (!converged(refit.status)) {
        if (round == 0) whitened.reset();  // the least-squares optimum stands
        bestEvaluated = round == 0;
        break;
      }
      best = refit;
    }
  }
  std::optional<RegionFit> region;
  if (options.estimator == Estimator::region) {
    region = regionFit(V, I, T, points.curveStarts);
    if (!region) {
      throw FitError(name + ": 領域推定ができません (短絡・開放・指数の領域が点から取れません)");
    }
    best->x = bounds.clamped(region->x);  // held values in place of their estimates
    bestEvaluated = false;
    std::vector<double> r(V.size());
    best->cost = 0;
    if (plain.evaluate(best->x.data(), r.data(), nullptr)) {
      for (double residual : r) best->cost += residual * residual / 2;
    }
  }
  result.solverStatus = best->status;

  const Unknowns& x = best->x;
  result.cell = {S, x[kIL] / S, x[kRs], 1 / x[kGsh], std::exp(x[kLogIo]) / S, x[kN], T};
  try {
    result.figures = model::exactFigures(result.cell);
  } catch (const model::ModelError& e) {
    throw FitError(name + ": 当てはめた電池がモデルの範囲外です: " + e.what());
  }
  // The RMSE of the current residuals, whatever the weights.
  {
    std::vector<double> r(V.size());
    const CurrentResiduals plain(V, I, T);
    double squares = 2 * best->cost;
    if (weights || whitened) {
      squares = 0;
      if (plain.evaluate(x.data(), r.data(), nullptr)) {
        for (double residual : r) squares += residual * residual;
      }
    }
    result.rmse = std::sqrt(squares / double(V.size()));
  }
  const ResidualFunction& estimated = whitened ? static_cast<const ResidualFunction&>(*whitened)
                                               : static_cast<const ResidualFunction&>(plain);
  UnknownsCovariance covariance =
      region
          ? region->covariance
          : optimumCovariance(estimated, x, freeUnknowns(x, bounds), points.curveStarts,
                              whitened ? 0 : roundingVariance, sensitivity,
                              bestEvaluated ? &best->at : nullptr,
                              whitened || !bestEvaluated ? std::nullopt : leastSquaresCorrelated);
  if (whitened) {
    // The noise's own uncertainty, weighed on the least-squares residuals at the estimate.
    std::vector<double> r(V.size()), J(V.size() * kUnknowns);
    if (plain.evaluate(x.data(), r.data(), J.data())) {
      const std::vector<double> s = sensitivity(x);
      widen(covariance, noiseUncertaintyFactors(
                            {r, J, freeUnknowns(x, bounds), points.curveStarts, s}, whitenedNoise));
    }
  }
  // Least squares, plain or generalised, under a voltage noise is biased, by as much on many
  // curves as on one: the ± allows for it. On one curve of 100 points the bias is below a tenth
  // of the spread (the ± a few thousandths wider) and would cost a tenth of the fit, so it is
  // reckoned only on more than 400 points.
  const std::optional<NoiseModel> noise = whitened ? whitenedNoise : covariance.noise;
  if (!region && V.size() > 400 && noise && noise->voltage > 0) {
    if (const auto bias =
            voltageNoiseBias(V, T, weights, x, freeUnknowns(x, bounds),
                             noise->variance * noise->voltage, whitened ? &*filter : nullptr)) {
      allowForBias(covariance, *bias);
    }
  }
  AssessedParameters assessed = assessParameters(x, covariance, S, bounds);
  result.status = assessed.status;
  result.standardErrors = assessed.standardErrors;
  result.correlation = assessed.correlation;
  warn(result, dark, options.residual == ResidualChoice::automatic && weights,
       covariance.wandering);
  return result;
}

FitResult fitCurves(const std::vector<MeasuredCurve>& curves, double S, double T,
                    const FitOptions& options, const StopCheck& stop) {
  const StopCheckScope scope(stop);
  return fitCurves(curves, S, T, options);
}

}  // namespace fit

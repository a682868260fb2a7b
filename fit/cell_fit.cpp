#include "cell_fit.h"

#include <ceres/ceres.h>

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <set>

#include "current_residuals.h"
#include "fit_error.h"
#include "initial_estimate.h"
#include "model/model_error.h"

namespace fit {
namespace {

/// Bounds that keep every trial cell physical and every exponential finite: Rs ≥ 0,
/// 1e-300 S ≤ Gsh, 1e-300 A ≤ Io ≤ 1e6 A, 1e-3 ≤ n ≤ 1e5.
struct Bound {
  Unknown unknown;
  double lower, upper;
};
const Bound bounds[] = {{kRs, 0, HUGE_VAL},
                        {kGsh, 1e-300, HUGE_VAL},
                        {kLogIo, std::log(1e-300), std::log(1e6)},
                        {kN, 1e-3, 1e5}};

void setBounds(ceres::Problem& problem, double* x) {
  for (const Bound& bound : bounds) {
    problem.SetParameterLowerBound(x, bound.unknown, bound.lower);
    if (bound.upper < HUGE_VAL) problem.SetParameterUpperBound(x, bound.unknown, bound.upper);
  }
}

/// A start outside the bounds would make the solver refuse it.
void clampToBounds(Unknowns& x) {
  for (const Bound& bound : bounds) {
    x[bound.unknown] = std::clamp(x[bound.unknown], bound.lower, bound.upper);
  }
}

/// How many of the starts are taken to the end at the most.
constexpr std::size_t maxSolves = 4;

struct Solution {
  Unknowns x;
  double cost;
};

/// ½·Σr² at `x`; infinity where the model fails there.
double startCost(const Unknowns& x, const std::vector<double>& V, const std::vector<double>& I,
                 double T) {
  const CurrentResiduals residuals(V, I, T);
  std::vector<double> r(V.size());
  const double* parameters[] = {x.data()};
  if (!residuals.Evaluate(parameters, r.data(), nullptr)) return INFINITY;
  double cost = 0;
  for (double value : r) cost += value * value / 2;
  return std::isfinite(cost) ? cost : INFINITY;
}

std::optional<Solution> solveFrom(const Unknowns& start, const std::vector<double>& V,
                                  const std::vector<double>& I, double T) {
  Solution solution{start, 0};
  ceres::Problem::Options problemOptions;
  problemOptions.cost_function_ownership = ceres::DO_NOT_TAKE_OWNERSHIP;
  ceres::Problem problem(problemOptions);
  CurrentResiduals residuals(V, I, T);
  problem.AddResidualBlock(&residuals, nullptr, solution.x.data());
  setBounds(problem, solution.x.data());

  ceres::Solver::Options options;
  options.linear_solver_type = ceres::DENSE_QR;
  options.num_threads = 1;
  options.max_num_iterations = 400;
  options.function_tolerance = 1e-12;
  options.gradient_tolerance = 1e-30;
  options.parameter_tolerance = 1e-12;
  options.logging_type = ceres::SILENT;
  ceres::Solver::Summary summary;
  ceres::Solve(options, &problem, &summary);
  if (summary.termination_type != ceres::CONVERGENCE) return std::nullopt;
  solution.cost = summary.final_cost;
  return solution;
}

/// Standard errors of Jph, Rs, Rsh, Jo and n: the residuals' Jacobian in those parameters
/// (chain rule from the unknowns), columns scaled to unit length for the inversion.
StandardErrors standardErrors(const Unknowns& x, const std::vector<double>& V,
                              const std::vector<double>& I, double T, double S, double cost) {
  const std::size_t count = V.size();
  if (count <= kUnknowns) return {};
  CurrentResiduals residuals(V, I, T);
  Eigen::Matrix<double, Eigen::Dynamic, kUnknowns, Eigen::RowMajor> J(count, kUnknowns);
  std::vector<double> r(count);
  const double* parameters[] = {x.data()};
  double* jacobians[] = {J.data()};
  if (!residuals.Evaluate(parameters, r.data(), jacobians)) return {};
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
  const double variance = 2 * cost / double(count - kUnknowns);  // Ceres' cost is ½·Σr²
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

  // The best few starts in the order of their cost; once two of them reach the same lowest
  // optimum, no other start is likely to find a lower one, and the rest are not tried.
  std::vector<Solution> starts;
  for (Unknowns start : initialEstimates(V, I, T)) {
    clampToBounds(start);
    starts.push_back({start, startCost(start, V, I, T)});
  }
  std::stable_sort(starts.begin(), starts.end(),
                   [](const Solution& a, const Solution& b) { return a.cost < b.cost; });
  std::optional<Solution> best;
  for (std::size_t k = 0; k < std::min(starts.size(), maxSolves); ++k) {
    std::optional<Solution> solution = solveFrom(starts[k].x, V, I, T);
    if (!solution) continue;
    if (best && std::fabs(solution->cost - best->cost) <= 1e-9 * best->cost) break;
    if (!best || solution->cost < best->cost) best = solution;
  }
  if (!best) throw FitError(name + ": 当てはめが収束しません");

  const Unknowns& x = best->x;
  result.cell = {S, x[kIL] / S, x[kRs], 1 / x[kGsh], std::exp(x[kLogIo]) / S, x[kN], T};
  try {
    result.figures = model::exactFigures(result.cell);
  } catch (const model::ModelError& e) {
    throw FitError(name + ": 当てはめた電池がモデルの範囲外です: " + e.what());
  }
  result.rmse = std::sqrt(2 * best->cost / double(V.size()));
  result.standardErrors = standardErrors(x, V, I, T, S, best->cost);
  return result;
}

}  // namespace fit

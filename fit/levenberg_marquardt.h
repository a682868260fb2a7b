#pragma once

#include "current_residuals.h"

namespace fit {

/// A box for each unknown: lower ≤ x ≤ upper.
struct Bounds {
  Unknowns lower, upper;
  Unknowns clamped(Unknowns x) const;
};

/// Bounds that keep every trial cell physical and every exponential finite: Rs ≥ 0,
/// Gsh ≥ 1e-300 S, 1e-300 A ≤ Io ≤ 1e6 A, 1e-3 ≤ n ≤ 1e5.
const Bounds& physicalBounds();

struct Minimum {
  Unknowns x;
  double cost = 0;  ///< ½·Σr² [A²]
  bool converged = false;
  int iterations = 0;
  /// JᵀJ at x, row by row: the covariance of the unknowns is 2·cost/(points − 5)·(JᵀJ)⁻¹.
  std::array<double, kUnknowns * kUnknowns> normal{};
};

/// When a solve has converged, and how it begins.
struct SolveSettings {
  /// An accepted step lowers the cost by at most this share of it, or the next step promises
  /// less than a hundredth of that share.
  double tolerance = 1e-12;
  /// The cost is at most `enough` and the next step promises less than `tolerance` of it: the
  /// solve has come down to a cost already known (another start's optimum).
  double enough = 0;
  /// The cost is at most this: the points are fitted to their rounding.
  double negligible = 0;
  /// The damping of the first step, relative to the columns' squared norms: small for a start
  /// near the optimum.
  double firstDamping = 1e-8;
};

/// @brief Levenberg–Marquardt for the fit's five unknowns, written for this small dense problem:
/// each step solves the damped least-squares problem
///     min |J·δ + r|² + μ·|D·δ|²
/// by its 5×5 normal equations, D the largest column norms of J met so far; steps that promise
/// more than 1e-4 of the cost get Transtrum's geodesic acceleration (one more evaluation, which
/// this problem's curved valleys repay several times over). A step is projected onto the
/// bounds, kept when it lowers the cost, and μ follows the gain ratio (Nielsen's rule).
/// Converged as `settings` say, or when a step moves x by at most 1e-12 of its scaled norm, or
/// when no step can lower the cost any more (μ beyond 1e20): the optimum to the precision of
/// the residuals. Stops unconverged after `maxIterations`, or when the model fails at the start.
Minimum levenbergMarquardt(const ResidualFunction& residuals, const Unknowns& start,
                           const Bounds& bounds, int maxIterations,
                           const SolveSettings& settings = {});

}  // namespace fit

#pragma once

#include "residual_function.h"
#include "solve_status.h"

namespace fit {

/// A box for each unknown: lower ≤ x ≤ upper.
struct Bounds {
  Unknowns lower, upper;
  Unknowns clamped(Unknowns x) const;
};

struct Minimum {
  Unknowns x;
  double cost = 0;  ///< ½·Σr² [A²]
  SolveStatus status = SolveStatus::startFailed;
  int iterations = 0;
  /// The residuals and Jacobian at x, as the residual function gave them at its last accepted
  /// step (empty when the start failed).
  Evaluation at;
};

/// When a solve has converged, and how it begins.
struct SolveSettings {
  /// An accepted step lowers the cost by at most this share of it, or the next step promises
  /// less than a hundredth of that share.
  double tolerance = 1e-12;
  /// The cost is at most `knownCost` and the next step promises less than `tolerance` of it:
  /// the solve has come down to a cost already known (another start's optimum).
  double knownCost = 0;
  /// The cost is at most this: the points are fitted to their rounding.
  double roundingCost = 0;
  /// The damping of the first step, relative to the columns' squared norms: small for a start
  /// near the optimum.
  double firstDamping = 1e-8;
};

/// @brief Levenberg–Marquardt for the fit's five unknowns, written for this small dense problem:
/// each step solves the damped least-squares problem
///     min |J·δ + r|² + μ·|D·δ|²
/// by its 5×5 normal equations, D the largest column norms of J met so far; steps that promise
/// more than 1e-2 of the cost get Transtrum's geodesic acceleration (one more evaluation, which
/// this problem's curved valleys repay several times over). A step is projected onto the
/// bounds, kept when it lowers the cost, and μ follows the gain ratio (Nielsen's rule).
/// It stops with a status (ε = settings.tolerance, c the cost ½|r|², δ the next step):
///   convergedOnGradient  the step promises −gᵀδ − ½δᵀJᵀJδ ≤ ε/100·c, or ≤ ε·c once
///                        c ≤ settings.knownCost
///   convergedOnStep      |D·δ| ≤ 1e-12·(|D·x| + 1e-12), or μ beyond 1e20 with every step
///                        evaluated and none lowering c, or a step that promised ≤ ε·c raised c:
///                        the optimum to the residuals' precision
///   convergedOnCost      an accepted step lowered c by ≤ ε·c, or c ≤ settings.roundingCost
///   stuck                a step rule or the cost's fall met within 10 iterations of a step
///                        that could not be evaluated (a wall of failing evaluations, not an
///                        optimum)
///   iterationLimit       after `maxIterations`
///   startFailed          the residuals fail at the (clamped) start
/// Only the first three are an optimum; the caller must read the status.
/// Throws FitStopped before an iteration when the fit on this thread is asked to stop
/// (fit_stop.h).
Minimum levenbergMarquardt(const ResidualFunction& residuals, const Unknowns& start,
                           const Bounds& bounds, int maxIterations,
                           const SolveSettings& settings = {});

}  // namespace fit

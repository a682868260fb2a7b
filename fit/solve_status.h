#pragma once

namespace fit {

/// Why a Levenberg–Marquardt solve stopped; each rule is written beside its formula in
/// levenberg_marquardt.h.
enum class SolveStatus {
  convergedOnGradient,  ///< the next step promises less than the tolerance's share of the cost
  convergedOnStep,      ///< the step moves x by at most 1e-12 of its scaled norm
  convergedOnCost,      ///< the cost fell by at most the tolerance's share, or to the negligible
  iterationLimit,       ///< still going down after the iterations allowed
  stuck,                ///< no step, however damped, could be evaluated or lower the cost
  startFailed,          ///< the residuals cannot be evaluated at the start
};

/// True for the three ways of reaching an optimum.
inline bool converged(SolveStatus status) {
  return status == SolveStatus::convergedOnGradient || status == SolveStatus::convergedOnStep ||
         status == SolveStatus::convergedOnCost;
}

/// "converged_on_gradient", "converged_on_step", "converged_on_cost", "iteration_limit",
/// "stuck", "start_failed": the names in JSON.
const char* solveStatusName(SolveStatus status);

}  // namespace fit

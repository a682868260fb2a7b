#pragma once

#include <optional>
#include <string>
#include <vector>

#include "measured_curve.h"
#include "model/cell.h"
#include "model/figures.h"

namespace fit {

/// The standard errors of the five fitted parameters, from the covariance s²·(JᵀJ)⁻¹ at the
/// optimum (s² = the residuals' sum of squares over points − 5); empty with only five points.
struct StandardErrors {
  std::optional<double> Jph, Rs, Rsh, Jo, n;
};

/// @brief A fitted cell: its seven parameters (S and T as given), how well they explain the
/// points, and the exact figures of the fitted cell.
struct FitResult {
  std::vector<std::string> files;
  int points = 0;
  int skippedLines = 0;
  SignConvention sign = SignConvention::load;  ///< the first curve's
  model::CellParameters cell;
  StandardErrors standardErrors;
  double rmse = 0;  ///< root mean square of the current residuals [A]
  model::CellFigures figures;
};

/// Fits Jph, Rs, Rsh, Jo and n to the points of `curves` taken together (one curve, or
/// repeated measurements of one cell), with the area S [cm²] and temperature T [K] given:
/// least squares in the current, Levenberg–Marquardt with analytic Jacobians. Several starts
/// derived from the curve's own slopes and open-circuit point go to the optimum of the cheap
/// Newton-step residuals (of at most 50 of the points, evenly taken, where there are more)
/// until two agree on the lowest; from there a few steps on the true residuals of all the
/// points reach the least-squares optimum. Rs ≥ 0, Rsh > 0, Jo > 0 and n > 0 throughout.
/// Deterministic: one thread, the same bits for the same points.
/// Throws FitError for S or T outside (0, ∞), fewer than five distinct voltages, or a fit that
/// does not converge to a cell of the model's domain.
FitResult fitCurves(const std::vector<MeasuredCurve>& curves, double S, double T);

}  // namespace fit

#pragma once

#include <optional>
#include <string>
#include <vector>

#include "fit_options.h"
#include "fit_stop.h"
#include "measured_curve.h"
#include "measured_figures.h"
#include "model/cell.h"
#include "model/figures.h"
#include "parameter_covariance.h"
#include "solve_status.h"

namespace fit {

/// What the fit can say of one parameter.
///   ok            fitted, with its standard error
///   atBound       fitted onto a bound of the model's domain (Rs = 0, Jph = 0, the Jo or n
///                 limits): no standard error, the optimum lies beyond what the model allows
///   undetermined  the points cannot pin it: its relative standard error exceeds 100 % (for Jo:
///                 that of ln Jo exceeds ln 10, a decade), or it lies in a direction in which
///                 the cost is flat to the precision of the residuals (the scaled JᵀJ's
///                 eigenvalue below 1e-12 of the largest), or a noise that wanders over the
///                 whole curve leaves its variance unbounded (parameter_covariance.h); no
///                 standard error
///   held          held at a value given in FitOptions
enum class ParameterStatus { ok, atBound, undetermined, held };

/// "ok", "at_bound", "undetermined", "held": the names in JSON.
const char* parameterStatusName(ParameterStatus status);

/// @brief A fitted cell: its seven parameters (S and T as given), how well they explain the
/// points, and the exact figures of the fitted cell.
struct FitResult {
  std::vector<std::string> files;
  int points = 0;
  int skippedLines = 0;
  SignConvention sign = SignConvention::load;  ///< the first curve's
  model::CellParameters cell;
  /// From s²·(JᵀJ)⁻¹ at the optimum, or, where the residuals are correlated along the curve,
  /// from the covariance under their estimated noise (parameter_covariance.h).
  StandardErrors standardErrors;
  double rmse = 0;  ///< root mean square of the current residuals [A]
  model::CellFigures figures;

  /// How each parameter came out; a parameter that is not ok has no standard error.
  PerParameter<ParameterStatus> status{};
  /// The correlation of the fitted parameters' estimates, [i][j] in fitted:: order (1 on the
  /// diagonal); rows and columns of parameters that are not ok are 0 off the diagonal. Empty
  /// where no parameter has a standard error.
  std::optional<PerParameter<PerParameter<double>>> correlation;
  /// One line (UTF-8) per problem the result has, for the user: an undetermined parameter, one
  /// on a bound, a dark curve's residual choice, a solve stopped before its optimum.
  std::vector<std::string> warnings;
  /// How the last solve ended (converged, or the reason it stopped).
  SolveStatus solverStatus = SolveStatus::convergedOnGradient;

  /// What was used: the values held (as given), the voltage span of the points fitted (their
  /// smallest and largest voltage), the residual (absolute or relative, never automatic) and
  /// the estimator.
  PerParameter<std::optional<double>> held;
  VoltageRange rangeUsed;
  ResidualChoice residual = ResidualChoice::absolute;
  Estimator estimator = Estimator::leastSquares;

  /// The figures of the measured points themselves, beside the fitted cell's.
  MeasuredFigures measured;
};

/// Fits Jph, Rs, Rsh, Jo and n to the points of `curves` taken together (one curve, or
/// repeated measurements of one cell), with the area S [cm²] and temperature T [K] given:
/// least squares in the current, Levenberg–Marquardt with analytic Jacobians. The best of the
/// starts derived from the curve's own slopes and open-circuit point goes to the optimum of the
/// cheap Newton-step residuals (of at most 25 of the points, evenly taken, where there are
/// more); from there a few steps on the true residuals of all the points reach the
/// least-squares optimum. A result that did not converge, lost its diode or costs more than its
/// start is solved again from several starts until two agree on the lowest, and then from
/// every start. Rs ≥ 0, Rsh > 0, Jo > 0 and n > 0 throughout.
/// Deterministic: one thread, the same bits for the same points.
/// Throws FitError for S or T outside (0, ∞), fewer than five distinct voltages, or a fit that
/// does not converge to a cell of the model's domain.
FitResult fitCurves(const std::vector<MeasuredCurve>& curves, double S, double T);

/// As above, with the held parameters, the voltage range, the residual and the estimator of
/// `options`. Throws FitError also for a held value outside its domain, a range with
/// low > high, or a range that leaves fewer than five distinct voltages.
///   options.held[fitted::Jph] = 0 -> a dark curve's Jo, n, Rs and Rsh, Jph exactly 0
FitResult fitCurves(const std::vector<MeasuredCurve>& curves, double S, double T,
                    const FitOptions& options);

/// As above, asking `stop` between the fit's steps; throws FitStopped once it says stop, so a
/// fit asked to stop ends within one solver step.
///   fitCurves(curves, S, T, options, [&token] { return token.stop_requested(); })
FitResult fitCurves(const std::vector<MeasuredCurve>& curves, double S, double T,
                    const FitOptions& options, const StopCheck& stop);

}  // namespace fit

#pragma once

#include <optional>
#include <string>
#include <vector>

#include "conditions_law.h"
#include "fit/cell_fit.h"
#include "fit/measured_curve.h"

namespace conditions {

/// One curve of a device and where it was measured.
struct CurveAtConditions {
  fit::MeasuredCurve curve;
  model::OperatingConditions at;
};

/// How far conditions lie from STC, for choosing the curves nearest it: |ln(G/G_ref)| +
/// |T − 298.15 K|/50 K (a tenfold irradiance counts as about 115 K).
double distanceFromStc(model::OperatingConditions at);

/// How one curve is explained by the fitted reference parameters through the law.
struct CurveFitReport {
  double rmse = 0;                  ///< of the current residuals [A]
  std::optional<double> pmaxError;  ///< the model's exact Pmax at the curve's conditions minus
                                    ///< the points' largest −V·I [W]
};

/// The reference parameters of a device fitted to curves at several conditions at once.
struct ConditionsFitResult {
  model::CellParameters reference;  ///< at G_ref and 298.15 K, S as given
  /// Of Jph, Rs, Rsh, Jo, n of the reference, those whose status is ok.
  fit::StandardErrors standardErrors;
  /// How each of Jph, Rs, Rsh, Jo and n came out, by the cell fit's rule
  /// (fit/parameter_status.h); a parameter that is not ok has no standard error.
  fit::PerParameter<fit::ParameterStatus> status{};
  double alphaSc = 0;  ///< αsc [A/K]: the law's, or fitted
  bool alphaScFitted = false;
  std::optional<fit::ParameterStatus> alphaScStatus;  ///< by the same rule, when fitted
  std::optional<double> alphaScError;                 ///< its standard error, when fitted and ok
  /// The covariance of Jph, Rs, Rsh, Jo, n (and αsc when fitted), row by row, 0 in the rows
  /// and columns of those without a variance; empty where none has one.
  std::vector<std::vector<double>> covariance;
  /// The correlation of the same estimates, 1 on the diagonal, 0 off it in the rows and columns
  /// of those not ok; empty where none is ok.
  std::vector<std::vector<double>> correlation;
  /// One line (UTF-8) per parameter not ok: undetermined, or on a bound.
  std::vector<std::string> warnings;
  bool converged = false;              ///< the solve, and a fitted αsc's secant steps
  double rmse = 0;                     ///< over all points [A]
  std::vector<CurveFitReport> curves;  ///< in the given order
};

/// Fits a device's reference parameters Jph, Rs, Rsh, Jo and n (S given; the law's other
/// coefficients given; αsc given or, with `fitAlphaSc`, fitted too) to every point of every
/// curve at once, each curve's model being the reference cell taken to its (G, T) by `law`:
/// least squares in the current. The law maps the reference unknowns onto each curve's own
/// (x_j = f_j(x_ref, αsc)), so each curve's residuals are the single-curve fit's and its
/// Jacobian theirs times ∂x_j/∂x_ref:
///   De Soto  IL_j = G/G_ref·(IL + αsc·(1 − Adjust/100)·ΔT), Gsh_j = G/G_ref·Gsh,
///            ln Io_j = ln Io + ln(Io ratio of T), Rs and n kept
///   PVsyst   IL_j = G/G_ref·(IL + αsc·ΔT), n_j = n + Ns·μγ·ΔT,
///            ln Io_j = ln Io + 3·ln(T/T_ref) + EgRef/(k'·n_j/Ns)·(1/T_ref − 1/T),
///            Rsh_j the law's exponential in G (affine in Rsh_ref), Rs kept
/// The fit's Levenberg–Marquardt minimises over the five unknowns; a fitted αsc is the root of
/// the cost's derivative in αsc, Σ r·∂r/∂αsc at each αsc's optimum (secant steps from the slope
/// of the curves' Isc·G_ref/G against T, each solve starting from the last optimum, until a
/// step is below 1e-12 of αsc or the slope vanishes; not converged otherwise). Starts:
/// the single-curve fit of each of up to four curves nearest STC, taken back to the reference
/// by the law's inverse; the lowest optimum is kept. Standard errors and covariance from the
/// fit's shared covariance of the five unknowns (fit/parameter_covariance.h: correlated noise
/// allowed for), or, with αsc fitted, from s²·(JᵀJ)⁺ over all six, leaving out unknowns on a
/// bound and flat directions; each parameter's status by the cell fit's rule (αsc, unbounded,
/// ok or undetermined), a warning for each not ok. Throws fit::FitError for no
/// curves, a curve that its own fit cannot start from, αsc to fit from curves all at one
/// temperature, and model::ModelError for conditions outside the law's domain.
ConditionsFitResult fitAcrossConditions(const std::vector<CurveAtConditions>& curves, double S,
                                        const ConditionsLaw& law, bool fitAlphaSc);

/// The De Soto (or CEC) law with αsc given: fitAcrossConditions(curves, S, law, false).
ConditionsFitResult fitAcrossConditions(const std::vector<CurveAtConditions>& curves, double S,
                                        const model::DeSotoLaw& law);

}  // namespace conditions

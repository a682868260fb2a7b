#pragma once

#include <optional>
#include <vector>

#include "fit/cell_fit.h"
#include "fit/measured_curve.h"
#include "model/operating_conditions.h"

namespace conditions {

/// One curve of a device and where it was measured.
struct CurveAtConditions {
  fit::MeasuredCurve curve;
  model::OperatingConditions at;
};

/// How one curve is explained by the fitted reference parameters through the law.
struct CurveFitReport {
  double rmse = 0;                  ///< of the current residuals [A]
  std::optional<double> pmaxError;  ///< the model's exact Pmax at the curve's conditions minus
                                    ///< the points' largest −V·I [W]
};

/// The reference parameters of a device fitted to curves at several conditions at once.
struct ConditionsFitResult {
  model::CellParameters reference;     ///< at G_ref and 298.15 K, S as given
  fit::StandardErrors standardErrors;  ///< of Jph, Rs, Rsh, Jo, n of the reference
  bool converged = false;
  double rmse = 0;                     ///< over all points [A]
  std::vector<CurveFitReport> curves;  ///< in the given order
};

/// Fits a device's reference parameters Jph, Rs, Rsh, Jo and n (S given, αsc and Adjust of
/// `law` given) to every point of every curve at once, each curve's model being the reference
/// cell taken to its (G, T) by the De Soto law (model/operating_conditions.h): least squares in
/// the current, the fit's Levenberg–Marquardt over the reference unknowns. The law maps them
/// linearly onto each curve's own unknowns (IL and 1/Rsh scale with G/G_ref, ln Io shifts by
/// the law's temperature term, Rs and n stay), so each curve's residuals and Jacobian are the
/// single-curve fit's, its IL and 1/Rsh columns scaled by G/G_ref. Starts: the single-curve fit
/// of each of up to four curves nearest STC, taken back to the reference by the law's inverse;
/// the lowest optimum is kept. Throws fit::FitError for no curves, a curve that its own fit
/// cannot start from, and model::ModelError for conditions outside the law's domain.
ConditionsFitResult fitAcrossConditions(const std::vector<CurveAtConditions>& curves, double S,
                                        const model::DeSotoLaw& law);

}  // namespace conditions

#pragma once

#include <optional>

#include "fit_options.h"
#include "model/cell.h"
#include "parameter_covariance.h"

/// @brief A fitted parameter's 95 % interval, on the scale on which the residuals are near
/// linear in it, so that it holds the truth about as often as it says.
namespace fit {

/// The interval [low, high]; no high where it has no upper end.
struct Interval {
  double low;
  std::optional<double> high;
};

/// The 95 % interval of fitted parameter `parameter` (fitted:: order) of value `value` and
/// standard error `error` (as standardErrorsOf gives it, > 0):
///   Jph, Rs, n   value ± 1.96·σ
///   Rsh          the image of Gsh ± 1.96·σ_Gsh, Gsh = 1/Rsh and σ_Gsh = σ/Rsh²:
///                [Rsh/(1 + z), Rsh/(1 − z)] with z = 1.96·σ/Rsh, no upper end for z ≥ 1
///   Jo           Jo·exp(±1.96·σ/Jo), σ/Jo being the standard error of ln Jo
/// Read as value ± 1.96·σ, Rsh's and Jo's intervals fall short once σ/value is more than a few
/// percent (a shunt the curve barely shows, a diode a low shunt hides).
///   interval95(fitted::Rs, 10, 1)         -> [8.04, 11.96]
///   interval95(fitted::Rsh, 1000, 255.1)  -> [666.7, 2000]  (z = 0.5)
///   interval95(fitted::Rsh, 1000, 600)    -> [459.6, none]  (z > 1)
///   interval95(fitted::Jo, 1e-13, 5e-14)  -> [3.75e-14, 2.66e-13]
Interval interval95(int parameter, double value, double error);

/// The five fitted parameters' intervals, in fitted:: order: interval95 of each value of `cell`
/// that has a standard error in `errors`, none for one without.
PerParameter<std::optional<Interval>> intervals95(const model::CellParameters& cell,
                                                  const StandardErrors& errors);

}  // namespace fit

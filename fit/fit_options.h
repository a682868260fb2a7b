#pragma once

#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "model/quantity_table.h"

namespace fit {

/// The five fitted parameters, in the order of every per-parameter array of the fit:
/// `held[fitted::Jph]`, `status[fitted::Rs]`, `correlation[fitted::Jo][fitted::n]`.
namespace fitted {
enum Parameter : int { Jph, Rs, Rsh, Jo, n, count };
}
template <typename T>
using PerParameter = std::array<T, fitted::count>;

/// The fitted parameter's row of model::parameterTable, its name, unit and member:
///   fittedParameter(fitted::Rs).name == "Rs"    fittedParameter(fitted::Jo).unit == "A/cm²"
/// `parameter` is one of fitted:: (0 … 4).
const model::ParameterEntry& fittedParameter(int parameter);

/// "Jph", "Rs", "Rsh", "Jo", "n": the names in JSON, in --hold and in messages, as
/// model::parameterTable spells them; "" for a number outside 0 … 4.
const char* fittedParameterName(int parameter);

/// The fitted parameter of that name ("Rs" -> fitted::Rs); nothing for another text.
std::optional<int> fittedParameterNamed(const std::string& name);

/// The five names for a message: "Jph, Rs, Rsh, Jo, n".
std::string fittedParameterNames();

/// What the fit minimises.
///   absolute  Σ (I(V_k) − I_k)² [A²]: the currents' noise is the same everywhere (lit curves)
///   relative  Σ ((I(V_k) − I_k)/w_k)², w_k = max(|I_k|, 1e-6·max|I|): every decade of a dark
///             curve counts alike
///   automatic relative for a dark curve (no point delivers power beyond a thousandth of the
///             largest current), absolute otherwise
enum class ResidualChoice { absolute, relative, automatic };

/// How the parameters are estimated from the residuals.
///   leastSquares  the plain least-squares optimum
///   whitened      feasible generalised least squares (the default): where the least-squares
///                 residuals are correlated along the curve (correlated_noise.h), their noise
///                 model is estimated, the residuals whitened for it and the fit repeated,
///                 twice; otherwise the least-squares optimum. The study of correlated noise
///                 found it the better estimate on every kind of cell, single curves and joint
///                 fits, and the same under independent noise
///   region        each parameter from the part of the curve it shapes: lines near short and
///                 open circuit, then the exponential region (region_estimate.h); lit curves
///                 only; corrected for its bias, with standard errors calibrated, by a
///                 parametric bootstrap of its noise model in two levels
enum class Estimator { leastSquares, whitened, region };

/// "absolute", "relative", "auto"; "ls", "fgls", "region" (the names --residual and
/// --estimator take).
const char* residualChoiceName(ResidualChoice choice);
const char* estimatorName(Estimator estimator);
std::optional<ResidualChoice> residualChoiceNamed(const std::string& name);
std::optional<Estimator> estimatorNamed(const std::string& name);

/// A closed voltage span [V]; points outside it are left out of the fit.
struct VoltageRange {
  double low = -HUGE_VAL, high = HUGE_VAL;
};

/// @brief How a fit is made, beyond the points, S and T.
///
///   FitOptions options;
///   options.held[fitted::Jph] = 0;               // a dark curve: Jph held at 0
///   options.range = VoltageRange{0, 0.7};  // only the points from 0 V to 0.7 V
struct FitOptions {
  /// A parameter given a value is held there (Jph [A/cm²] ≥ 0, Rs [Ω] ≥ 0, Rsh [Ω] > 0,
  /// Jo [A/cm²] > 0, n > 0); the others are fitted.
  PerParameter<std::optional<double>> held;
  std::optional<VoltageRange> range;
  ResidualChoice residual = ResidualChoice::automatic;
  Estimator estimator = Estimator::whitened;
};

}  // namespace fit

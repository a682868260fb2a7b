#pragma once

#include <ceres/cost_function.h>

#include <vector>

#include "model/lambert_start.h"

namespace fit {

/// The fit's unknowns, in the order of the parameter block: IL = Jph·S [A], Rs [Ω],
/// Gsh = 1/Rsh [S], ln Io (Io = Jo·S [A]) and n. Gsh is linear in the model and ln Io spans
/// the decades Jo takes, which keeps the problem well scaled.
enum Unknown { kIL, kRs, kGsh, kLogIo, kN, kUnknowns };

/// The model's terms for the unknowns `x` at temperature `T` [K].
model::DiodeTerms termsOf(const double* x, double T);

/// The model current at V in double: the Lambert W form and one Newton step on the implicit
/// equation, within a few ulps where the current does not cancel.
double modelCurrent(const model::DiodeTerms& terms, double V);

/// @brief The residuals r_k = I(V_k) − I_k [A] of a curve's points, with their Jacobian from
/// the implicit model.
///
/// With F(I, θ) = Io·(exp(Vd/a) − 1) − IL + Vd·Gsh − I, Vd = V − Rs·I, x = Vd/a and the
/// junction conductance g = Io·exp(x)/a + Gsh, the implicit function theorem gives
/// dI/dθ = (∂F/∂θ)/(1 + Rs·g), with
///     ∂F/∂IL = −1,   ∂F/∂Rs = −I·g,   ∂F/∂Gsh = Vd,   ∂F/∂ln Io = Io·(exp(x) − 1),
///     ∂F/∂n = −Io·exp(x)·x/n.
class CurrentResiduals : public ceres::CostFunction {
 public:
  CurrentResiduals(const std::vector<double>& voltages, const std::vector<double>& currents,
                   double T);
  /// Fails (returns false) where the model current is no finite double, so that the solver
  /// shortens its step.
  bool Evaluate(double const* const* parameters, double* residuals,
                double** jacobians) const override;

 private:
  const std::vector<double>& voltages_;
  const std::vector<double>& currents_;
  double T_;
};

}  // namespace fit

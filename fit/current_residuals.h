#pragma once

#include "growth.h"
#include "residual_function.h"

namespace fit {

/// @brief The residuals r_k = I(V_k) − I_k [A] of a curve's points, with their Jacobian from
/// the implicit model.
///
/// The model current comes from the Lambert W form and one Newton step on the implicit
/// equation, within a few ulps where it does not cancel. With
/// F(I, θ) = Io·(exp(Vd/a) − 1) − IL + Vd·Gsh − I, Vd = V − Rs·I, x = Vd/a and the junction
/// conductance g = Io·exp(x)/a + Gsh, the implicit function theorem gives
/// dI/dθ = (∂F/∂θ)/(1 + Rs·g), with
///     ∂F/∂IL = −1,   ∂F/∂Rs = −I·g,   ∂F/∂Gsh = Vd,   ∂F/∂ln Io = Io·(exp(x) − 1),
///     ∂F/∂n = −Io·exp(x)·x/n.
class CurrentResiduals : public CurveResiduals {
 public:
  using CurveResiduals::CurveResiduals;
  bool evaluate(const double* x, double* residuals, double* jacobian) const override;

  /// True when the cost ½·Σr² at x is below `limit`, each residual exactly as evaluate() gives
  /// it. The squares are summed over every eighth point first, then the points between, and the
  /// sum stops as soon as it reaches the limit: a start far from the optimum shows that within
  /// a few points. False where a residual fails.
  ///   costBelow(start, optimum.cost)  -> false after a handful of points for most starts
  bool costBelow(const double* x, double limit) const;

  /// Writes each residual's sensitivity to a relative change of its point's voltage at x,
  /// s_k = ∂r_k/∂ln V_k = V_k·dI/dV = V_k·g/(1 + Rs·g) (times w_k where there are weights),
  /// from the implicit model as the Jacobian is. False where a point's model current fails.
  bool voltageSlopes(const double* x, double* slopes) const;
};

}  // namespace fit

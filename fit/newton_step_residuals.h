#pragma once

#include "growth.h"
#include "residual_function.h"

namespace fit {

/// @brief The Newton step from each measured point towards the model, as a cheap stand-in
/// for CurrentResiduals on the way to the optimum:
///     e_k = F(V_k, I_k)/(1 + Rs·g_k),   g_k = Io·exp(x_k)/a + Gsh,   x_k = (V_k − Rs·I_k)/a,
/// F as in CurrentResiduals. It agrees with the residual r_k to first order in r_k (the
/// relative difference is about r_k·Rs²·Io·exp(x_k)/a², a few 1e-3 at a measurement's noise),
/// so its optimum is next to the least-squares one and the same where the points fit exactly;
/// it needs one exponential a point and no Lambert W.
class NewtonStepResiduals : public CurveResiduals {
 public:
  using CurveResiduals::CurveResiduals;
  bool evaluate(const double* x, double* residuals, double* jacobian) const override;
};

}  // namespace fit

#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

#include "model/lambert_start.h"

namespace fit {

/// The fit's unknowns, in this order: IL = Jph·S [A], Rs [Ω], Gsh = 1/Rsh [S], ln Io
/// (Io = Jo·S [A]) and n. Gsh is linear in the model and ln Io spans the decades Jo takes,
/// which keeps the problem well scaled.
enum Unknown { kIL, kRs, kGsh, kLogIo, kN, kUnknowns };
using Unknowns = std::array<double, kUnknowns>;

/// exp(x) and exp(x) − 1 from one call: expm1 where |x| < 0.5 (exp is then expm1 + 1, within
/// an ulp), exp beyond (exp − 1 within 3 ulps there). glibc's expm1 is far slower than its exp,
/// and the fit needs both for every point of every iteration.
struct Growth {
  double exp, lessOne;
};
inline Growth growthOf(double x) {
  if (std::fabs(x) < 0.5) {
    const double lessOne = std::expm1(x);
    return {lessOne + 1, lessOne};
  }
  const double exp = std::exp(x);
  return {exp, exp - 1};
}

/// Zero for a Jacobian row of finite values, NaN otherwise: a sum of these checks every entry
/// without a branch (each value times 0, summed as a tree so that the additions do not wait
/// for each other).
inline double rowCheck(const double* row) {
  return (row[0] * 0 + row[1] * 0) + (row[2] * 0 + row[3] * 0 + row[4] * 0);
}

/// The model's terms for the unknowns `x` at temperature `T` [K].
model::DiodeTerms termsOf(const double* x, double T);

/// @brief Residuals of the fit's unknowns and their Jacobian, as the minimiser sees them.
class ResidualFunction {
 public:
  virtual ~ResidualFunction() = default;
  virtual std::size_t size() const = 0;
  /// Writes the residuals and, unless `jacobian` is null, the Jacobian (size() rows of
  /// kUnknowns, row-major). Returns false where a residual or a derivative is not a finite
  /// double.
  virtual bool evaluate(const double* x, double* residuals, double* jacobian) const = 0;
};

/// @brief Residuals of a curve's points at temperature T: what CurrentResiduals and
/// NewtonStepResiduals share.
class CurveResiduals : public ResidualFunction {
 public:
  /// Keeps references to the points (and the weights), which must outlive it. With `weights`,
  /// each residual and its Jacobian row are multiplied by the point's weight w_k.
  CurveResiduals(const std::vector<double>& voltages, const std::vector<double>& currents, double T,
                 const std::vector<double>* weights = nullptr)
      : voltages_(voltages), currents_(currents), T_(T), weights_(weights) {}

  std::size_t size() const override { return voltages_.size(); }

 protected:
  /// Multiplies residual k and, when there is one, its Jacobian row by the point's weight.
  void weigh(std::size_t k, double* residual, double* row) const {
    const double w = (*weights_)[k];
    *residual *= w;
    if (row) {
      for (int j = 0; j < kUnknowns; ++j) row[j] *= w;
    }
  }

  const std::vector<double>& voltages_;
  const std::vector<double>& currents_;
  double T_;
  const std::vector<double>* weights_;
};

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
};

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

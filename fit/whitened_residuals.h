#pragma once

#include <cstddef>
#include <vector>

#include "current_residuals.h"

namespace fit {

/// The lag-one autocorrelation ρ = Σ r_k·r_{k−1} / Σ r_k² of residuals in the points' order,
/// each curve on its own (`curveStarts` the index of each curve's first point), clamped to
/// [0, 0.999]: a curve's current noise is a slowly wandering offset, never anticorrelated.
double lagOneCorrelation(const std::vector<double>& residuals,
                         const std::vector<std::size_t>& curveStarts);

/// @brief Residuals whitened for AR(1) noise of correlation ρ along each curve's points:
///     e_first = r_first,   e_k = (r_k − ρ·r_{k−1})/√(1 − ρ²),
/// and their Jacobian rows alike. For noise r_k = ρ·r_{k−1} + √(1 − ρ²)·σ·u_k the e_k are
/// independent of variance σ², so least squares on them is the generalised least-squares fit.
class WhitenedResiduals : public ResidualFunction {
 public:
  /// Keeps references to `inner` and `curveStarts`, which must outlive it.
  WhitenedResiduals(const ResidualFunction& inner, const std::vector<std::size_t>& curveStarts,
                    double rho)
      : inner_(inner), curveStarts_(curveStarts), rho_(rho) {}
  std::size_t size() const override { return inner_.size(); }
  bool evaluate(const double* x, double* residuals, double* jacobian) const override;

 private:
  const ResidualFunction& inner_;
  const std::vector<std::size_t>& curveStarts_;
  double rho_;
};

}  // namespace fit

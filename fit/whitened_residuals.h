#pragma once

#include <cstddef>
#include <vector>

#include "correlated_noise.h"
#include "residual_function.h"

namespace fit {

/// @brief The Kalman filter of a NoiseModel along each curve's points: it turns residuals of
/// covariance Σ into independent ones of unit variance (e = L⁻¹·r, Σ = L·Lᵀ, L lower
/// triangular), in one pass. With the wandering part's state variance P (a share of σ²):
///     P_k⁻ = 1 at a curve's first point, else ρ²·P_{k−1} + 1 − ρ²
///     F_k = P_k⁻ + h_k,   h_k = white + voltage·s_k²,   K_k = P_k⁻/F_k,   P_k = P_k⁻·h_k/F_k
///     m_k⁻ = ρ·m_{k−1} (0 at a curve's first point),   v_k = y_k − m_k⁻,   m_k = m_k⁻ + K_k·v_k
///     e_k = v_k/√(σ²·F_k),   log|Σ| = Σ log(σ²·F_k)
/// The gains do not depend on the series, so the same filter whitens the residuals and each
/// column of their Jacobian. With white = voltage = 0 it is the Prais–Winsten transform
/// e_k = (r_k − ρ·r_{k−1})/(σ·√(1 − ρ²)).
class NoiseFilter {
 public:
  /// `sensitivity` as in ResidualsAtOptimum (empty: s_k = 0); `curveStarts` ascending.
  NoiseFilter(const NoiseModel& noise, std::size_t points,
              const std::vector<std::size_t>& curveStarts, const std::vector<double>& sensitivity);
  /// Whitens the series y_0, y_stride, … (points() values) in place.
  void whiten(double* series, std::size_t stride) const;
  std::size_t points() const { return variances_.size(); }
  /// log|Σ|.
  double logDeterminant() const { return logDeterminant_; }
  /// The diagonal of Σ⁻¹, by the disturbance smoother's backward pass over each curve
  /// (N = 0 after its last point; g_k the gain K_k above, F the variances σ²·F_k):
  ///     W_kk = 1/F_k + ρ²·g_k²·N_k,   N_{k−1} = 1/F_k + ρ²·(1 − g_k)²·N_k.
  /// With white = voltage = 0: (1 + ρ²)/(σ²·(1 − ρ²)) inside a curve, 1/(σ²·(1 − ρ²)) at its ends.
  std::vector<double> inverseDiagonal() const;

 private:
  double rho_;
  std::vector<double> variances_, gains_;  // σ²·F_k and K_k
  std::vector<bool> starts_;               // a curve's first point
  double logDeterminant_ = 0;
};

/// @brief Residuals whitened by a NoiseFilter, with their Jacobian rows alike: least squares
/// on them is the generalised least-squares fit for the filter's noise model.
class WhitenedResiduals : public ResidualFunction {
 public:
  /// Keeps references to `inner` and `filter`, which must outlive it.
  WhitenedResiduals(const ResidualFunction& inner, const NoiseFilter& filter)
      : inner_(inner), filter_(filter) {}
  std::size_t size() const override { return inner_.size(); }
  bool evaluate(const double* x, double* residuals, double* jacobian) const override;

 private:
  const ResidualFunction& inner_;
  const NoiseFilter& filter_;
};

}  // namespace fit

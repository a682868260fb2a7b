#include "whitened_residuals.h"

#include <algorithm>
#include <cmath>

namespace fit {

NoiseFilter::NoiseFilter(const NoiseModel& noise, std::size_t points,
                         const std::vector<std::size_t>& curveStarts,
                         const std::vector<double>& sensitivity)
    : rho_(noise.rho), variances_(points), gains_(points), starts_(points) {
  for (std::size_t start : curveStarts) {
    if (start < points) starts_[start] = true;
  }
  if (points > 0) starts_[0] = true;
  const double innovation = 1 - rho_ * rho_;
  double state = 1;
  for (std::size_t k = 0; k < points; ++k) {
    const double predicted = starts_[k] ? 1 : rho_ * rho_ * state + innovation;
    const double s = sensitivity.empty() ? 0 : sensitivity[k];
    const double h = noise.white + noise.voltage * s * s;
    const double F = predicted + h;
    gains_[k] = predicted / F;
    state = predicted * h / F;
    variances_[k] = noise.variance * F;
    logDeterminant_ += std::log(variances_[k]);
  }
}

void NoiseFilter::whiten(double* y, std::size_t stride) const {
  double mean = 0;
  for (std::size_t k = 0; k < points(); ++k) {
    const double predicted = starts_[k] ? 0 : rho_ * mean;
    double& value = y[k * stride];
    const double innovation = value - predicted;
    mean = predicted + gains_[k] * innovation;
    value = innovation / std::sqrt(variances_[k]);
  }
}

std::vector<double> NoiseFilter::inverseDiagonal() const {
  std::vector<double> diagonal(points());
  double N = 0;
  for (std::size_t k = points(); k-- > 0;) {
    if (k + 1 == points() || starts_[k + 1]) N = 0;
    const double g = gains_[k], inverse = 1 / variances_[k];
    diagonal[k] = inverse + rho_ * rho_ * g * g * N;
    N = inverse + rho_ * rho_ * (1 - g) * (1 - g) * N;
  }
  return diagonal;
}

bool WhitenedResiduals::evaluate(const double* x, double* residuals, double* jacobian) const {
  if (!inner_.evaluate(x, residuals, jacobian)) return false;
  filter_.whiten(residuals, 1);
  if (jacobian) {
    for (int j = 0; j < kUnknowns; ++j) filter_.whiten(jacobian + j, kUnknowns);
  }
  return true;
}

}  // namespace fit

#include "whitened_residuals.h"

#include <algorithm>
#include <cmath>

namespace fit {

double lagOneCorrelation(const std::vector<double>& r, const std::vector<std::size_t>& starts) {
  double lagged = 0, squares = 0;
  for (std::size_t k = 0; k < r.size(); ++k) {
    squares += r[k] * r[k];
    if (k > 0 && !std::binary_search(starts.begin(), starts.end(), k)) lagged += r[k] * r[k - 1];
  }
  return squares > 0 ? std::clamp(lagged / squares, 0.0, 0.999) : 0;
}

bool WhitenedResiduals::evaluate(const double* x, double* residuals, double* jacobian) const {
  if (!inner_.evaluate(x, residuals, jacobian)) return false;
  const double c = 1 / std::sqrt(1 - rho_ * rho_);
  // From the last point back, so that each r_{k−1} is still the raw residual when used.
  for (std::size_t k = size(); k-- > 1;) {
    if (std::binary_search(curveStarts_.begin(), curveStarts_.end(), k)) continue;
    residuals[k] = (residuals[k] - rho_ * residuals[k - 1]) * c;
    if (!jacobian) continue;
    double* row = jacobian + k * kUnknowns;
    const double* before = row - kUnknowns;
    for (int j = 0; j < kUnknowns; ++j) row[j] = (row[j] - rho_ * before[j]) * c;
  }
  return true;
}

}  // namespace fit

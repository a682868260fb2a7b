#include "voltage_sensitivity.h"

#include <cmath>

#include "current_residuals.h"

namespace fit {

std::vector<double> voltageSensitivity(const std::vector<double>& V, const std::vector<double>& I,
                                       double T, const std::vector<double>* weights,
                                       const Unknowns& x) {
  constexpr double h = 1e-6;
  std::vector<double> up(V), down(V);
  for (std::size_t k = 0; k < V.size(); ++k) {
    up[k] *= 1 + h;
    down[k] *= 1 - h;
  }
  std::vector<double> rUp(V.size()), rDown(V.size()), s(V.size(), 0);
  if (!CurrentResiduals(up, I, T, weights).evaluate(x.data(), rUp.data(), nullptr) ||
      !CurrentResiduals(down, I, T, weights).evaluate(x.data(), rDown.data(), nullptr)) {
    return s;
  }
  for (std::size_t k = 0; k < V.size(); ++k) {
    const double difference = (rUp[k] - rDown[k]) / (2 * h);
    if (std::isfinite(difference)) s[k] = difference;
  }
  return s;
}

}  // namespace fit

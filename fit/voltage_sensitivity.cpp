#include "voltage_sensitivity.h"

#include <cmath>

#include "current_residuals.h"

namespace fit {

std::vector<double> voltageSensitivity(const std::vector<double>& V, const std::vector<double>& I,
                                       double T, const std::vector<double>* weights,
                                       const Unknowns& x) {
  std::vector<double> s(V.size(), 0);
  if (!CurrentResiduals(V, I, T, weights).voltageSlopes(x.data(), s.data())) {
    return std::vector<double>(V.size(), 0);
  }
  for (double& slope : s) {
    if (!std::isfinite(slope)) slope = 0;
  }
  return s;
}

}  // namespace fit

#pragma once

#include <vector>

#include "unknowns.h"

namespace fit {

/// The current residuals' sensitivity to a relative change of each point's voltage at the
/// unknowns x, s_k = ∂r_k/∂ln V_k = V_k·dI/dV(V_k) (times the weight w_k where there are
/// weights), from the implicit model's slope (CurrentResiduals::voltageSlopes): how a voltage
/// noise of relative size σ_v shows in the residuals (σ_v·|s_k|). All zero where a point's
/// model current fails.
std::vector<double> voltageSensitivity(const std::vector<double>& V, const std::vector<double>& I,
                                       double T, const std::vector<double>* weights,
                                       const Unknowns& x);

}  // namespace fit

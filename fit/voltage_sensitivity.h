#pragma once

#include <vector>

#include "unknowns.h"

namespace fit {

/// The current residuals' sensitivity to a relative change of each point's voltage at the
/// unknowns x, s_k = ∂r_k/∂ln V_k = V_k·dI/dV(V_k) (times the weight w_k where there are
/// weights), by central differences of ±1e-6 relative: how a voltage noise of relative size σ_v
/// shows in the residuals (σ_v·|s_k|). Zero for a point whose model current fails.
std::vector<double> voltageSensitivity(const std::vector<double>& V, const std::vector<double>& I,
                                       double T, const std::vector<double>* weights,
                                       const Unknowns& x);

}  // namespace fit

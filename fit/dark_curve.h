#pragma once

#include <vector>

namespace fit {

/// Whether the points are a dark curve: no point delivers power beyond a thousandth of the
/// largest |V|·|I| (max of −V_k·I_k ≤ 1e-3 · max|V| · max|I|, in the load convention). The
/// fit's automatic residual is relative for such a curve, and the analysis window shows it on a
/// logarithmic current axis.
///   V {0, 0.5, 0.6}, I {-1e-9, 1e-4, 1e-2}  -> true  (a diode in the dark)
///   V {0, 0.5, 0.6}, I {-0.035, -0.03, 0}   -> false (a lit cell delivers 15 mW at 0.5 V)
bool isDarkCurve(const std::vector<double>& voltages, const std::vector<double>& currents);

}  // namespace fit

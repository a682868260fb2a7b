#pragma once

#include <array>
#include <vector>

#include "current_residuals.h"

namespace fit {

using Unknowns = std::array<double, kUnknowns>;

/// Starting points for the fit, from the points' shape (load convention, sorted or not):
/// Isc and the short-circuit slope from the points nearest 0 V; Voc and the open-circuit
/// slope Roc from the points around the current's zero crossing (or the last points); then, for
/// several guesses of Rs below Roc, the diode that reproduces Voc and Roc exactly:
///     a = (IL − Voc·Gsh) / (1/(Roc − Rs) − Gsh),   Io = (IL − Voc·Gsh) / (exp(Voc/a) − 1).
std::vector<Unknowns> initialEstimates(const std::vector<double>& voltages,
                                       const std::vector<double>& currents, double T);

}  // namespace fit

#pragma once

#include <vector>

#include "current_residuals.h"

namespace fit {

/// Starting points for the fit, from the points' shape (load convention, in any order):
/// Isc and the short-circuit slope from the points nearest 0 V, Voc and the open-circuit slope
/// Roc around the current's zero crossing (or from the last points). For a range of Rs below
/// Roc and of a around the value that reproduces Roc,
///     a = (IL − Voc·Gsh) / (1/(Roc − Rs) − Gsh),
/// Io, IL and Gsh come from the model linearised in them (measured currents in place of I);
/// the starts come best first, ranked by how well that linearised model fits the points.
std::vector<Unknowns> initialEstimates(const std::vector<double>& voltages,
                                       const std::vector<double>& currents, double T);

}  // namespace fit

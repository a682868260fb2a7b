#pragma once

#include <optional>
#include <vector>

#include "unknowns.h"

namespace fit {

/// Starting points for the fit, from the points' shape (load convention, in any order):
/// Isc and the short-circuit slope from the points nearest 0 V, Voc and the open-circuit slope
/// Roc around the current's zero crossing (or from the last points). For a range of Rs below
/// Roc and of a around the value that reproduces Roc,
///     a = (IL − Voc·Gsh) / (1/(Roc − Rs) − Gsh),
/// Io, IL and Gsh come from the model linearised in them (measured currents in place of I);
/// the starts come best first, ranked by how well that linearised model fits the points (at
/// most 25 of them, evenly taken: fit::evenlyTaken).
/// A held Rs [Ω] or n takes the place of its range. `thorough` adds starts for curves whose
/// slopes mislead (few points, no reverse bias): a from Voc, and the shunt left out where the
/// linearised model's Gsh comes out negative.
std::vector<Unknowns> initialEstimates(const std::vector<double>& voltages,
                                       const std::vector<double>& currents, double T,
                                       std::optional<double> heldRs = std::nullopt,
                                       std::optional<double> heldN = std::nullopt,
                                       bool thorough = false);

/// Starting points for a dark curve (IL = 0), best first: a from the steepest rise of ln I
/// between forward points, Rs from a few shares of V/I at the largest current, and for each
/// pair Io and Gsh from the weighted linearised model I_k = Io·(exp(Vd_k/a) − 1) + Vd_k·Gsh
/// (weights w_k, as the fit's residuals), ranked by its weighted misfit.
std::vector<Unknowns> darkEstimates(const std::vector<double>& voltages,
                                    const std::vector<double>& currents,
                                    const std::vector<double>& weights, double T);

}  // namespace fit

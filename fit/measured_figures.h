#pragma once

#include <optional>
#include <vector>

namespace fit {

/// A figure read from the points, with its standard uncertainty (one standard deviation, from
/// the local fit's residual scatter).
struct MeasuredValue {
  double value = 0;
  double uncertainty = 0;
};

/// @brief The figures of the measured points themselves, without the model, in V, A, W and a
/// fraction, signs as in model::CellFigures (load convention: Isc and Imax ≤ 0 for a lit
/// cell):
///   Isc   a line through the points nearest V = 0, at V = 0
///   Voc   a line through the points nearest I = 0, at I = 0
///   Pmax  a quadratic in V through the points around the largest −V·I, at its peak;
///         Vmax its voltage, Imax = −Pmax/Vmax
///   FF    Pmax/(|Isc|·Voc)
/// A figure the points do not reach (no zero crossing, no power quadrant) is empty.
struct MeasuredFigures {
  std::optional<MeasuredValue> Isc, Voc, Pmax, Vmax, Imax, FF;
};

/// The figures of the points (V [V], I [A], load convention, in any order).
///   a lit curve from −0.1 V to 0.7 V -> Isc ≈ I(0), Voc where the points cross I = 0
///   a dark curve -> only Isc (≈ 0)
MeasuredFigures measuredFigures(const std::vector<double>& voltages,
                                const std::vector<double>& currents);

}  // namespace fit

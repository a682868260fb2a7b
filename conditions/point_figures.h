#pragma once

#include <optional>

#include "translation.h"

namespace conditions {

/// @brief A measured curve's own figures, read from its points as the procedures need them:
/// no model, straight lines between neighbouring points (sorted by voltage).
struct PointFigures {
  std::optional<double> Isc;   ///< I at V = 0 [A], load convention (< 0 lit); interpolated, or
                               ///< extrapolated from the two points nearest 0 V
  std::optional<double> Voc;   ///< V where I crosses 0 [V], interpolated; empty without a crossing
  std::optional<double> Pmax;  ///< the largest −V·I among the points [W]
  std::optional<double> Vmax, Imax;  ///< that point
};

/// Empty figures for fewer than two points.
///   pointFigures({{0, 1, 2}, {-2, -1, 1}}) -> Isc −2, Voc 1.5, Pmax 1 at (1, −1)
PointFigures pointFigures(const CurvePoints& points);

}  // namespace conditions

#include "point_figures.h"

#include <algorithm>
#include <numeric>

namespace conditions {

PointFigures pointFigures(const CurvePoints& points) {
  PointFigures figures;
  const std::size_t count = points.voltages.size();
  if (count < 2) return figures;
  std::vector<std::size_t> order(count);
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return points.voltages[a] < points.voltages[b]; });
  auto V = [&](std::size_t k) { return points.voltages[order[k]]; };
  auto I = [&](std::size_t k) { return points.currents[order[k]]; };
  /// the straight line through points k and k + 1, at voltage x
  auto lineAt = [&](std::size_t k, double x) {
    const double span = V(k + 1) - V(k);
    return span == 0 ? I(k) : I(k) + (I(k + 1) - I(k)) * (x - V(k)) / span;
  };

  std::size_t left = 0;  // the segment holding 0 V, or the nearest one
  while (left + 2 < count && V(left + 1) < 0) ++left;
  figures.Isc = lineAt(left, 0);

  for (std::size_t k = 0; k + 1 < count; ++k) {
    if ((I(k) <= 0) != (I(k + 1) <= 0) && I(k + 1) != I(k)) {
      figures.Voc = V(k) + (V(k + 1) - V(k)) * (0 - I(k)) / (I(k + 1) - I(k));
      break;
    }
  }
  for (std::size_t k = 0; k < count; ++k) {
    const double power = -V(k) * I(k);
    if (power > 0 && (!figures.Pmax || power > *figures.Pmax)) {
      figures.Pmax = power;
      figures.Vmax = V(k);
      figures.Imax = I(k);
    }
  }
  return figures;
}

}  // namespace conditions

#include "curve_samples.h"

#include <cmath>

#include "model_error.h"

namespace model {

std::vector<CurvePoint> sampleCurve(const SingleDiode& diode, double from, double to, int count) {
  std::vector<CurvePoint> points;
  points.reserve(std::size_t(count));
  for (int k = 0; k < count; ++k) {
    // Each voltage from its own index, so the last one is `to` exactly.
    const double V = k == count - 1 ? to : from + (to - from) * k / (count - 1);
    try {
      points.push_back({V, diode.current(V)});
    } catch (const ModelError&) {
      // beyond a double: nothing to draw there
    }
  }
  return points;
}

VoltageSpan workingSpan(const SingleDiode& diode, const CellFigures& figures) {
  if (figures.Voc && *figures.Voc > 0) return {0, *figures.Voc};
  return {0, double(diode.a()) * std::log(101.0)};
}

}  // namespace model

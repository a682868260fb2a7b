#include "curve_samples.h"

#include <cmath>

#include "model_error.h"

namespace model {

double evenVoltage(VoltageSpan span, int k, int count) {
  // Each voltage from its own index, not a running sum.
  return k == count - 1 ? span.to : span.from + (span.to - span.from) * k / (count - 1);
}

std::vector<CurvePoint> sampleCurve(const SingleDiode& diode, VoltageSpan span, int count) {
  std::vector<CurvePoint> points;
  points.reserve(std::size_t(count));
  for (int k = 0; k < count; ++k) {
    const double V = evenVoltage(span, k, count);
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

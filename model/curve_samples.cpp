#include "curve_samples.h"

#include <cmath>
#include <optional>

#include "model_error.h"

namespace model {

double evenVoltage(VoltageSpan span, int k, int count) {
  // Each voltage from its own index, not a running sum.
  return k == count - 1 ? span.to : span.from + (span.to - span.from) * k / (count - 1);
}

namespace {

/// The points at the even voltages where `current` gives a finite value.
template <class Current>
std::vector<CurvePoint> sample(const Current& current, VoltageSpan span, int count) {
  std::vector<CurvePoint> points;
  points.reserve(std::size_t(count));
  for (int k = 0; k < count; ++k) {
    const double V = evenVoltage(span, k, count);
    if (const std::optional<double> I = current(V); I && std::isfinite(*I))
      points.push_back({V, *I});
  }
  return points;
}

}  // namespace

std::vector<CurvePoint> sampleCurve(const SingleDiode& diode, VoltageSpan span, int count) {
  return sample(
      [&diode](double V) -> std::optional<double> {
        try {
          return diode.current(V);
        } catch (const ModelError&) {
          return std::nullopt;  // beyond a double: nothing to show there
        }
      },
      span, count);
}

std::vector<CurvePoint> drawingCurve(const SingleDiode& diode, VoltageSpan span, int count) {
  const LambertCurrent current(diode.terms());
  return sample([&current](double V) -> std::optional<double> { return current(V); }, span, count);
}

VoltageSpan workingSpan(const SingleDiode& diode, const CellFigures& figures) {
  if (figures.Voc && *figures.Voc > 0) return {0, *figures.Voc};
  return {0, double(diode.a()) * std::log(101.0)};
}

}  // namespace model

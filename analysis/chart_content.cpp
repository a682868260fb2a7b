#include "analysis/chart_content.h"

#include <array>
#include <cmath>

#include "model/lambert_w_solutions.h"

namespace analysis {

chart::Colour measuredSeriesColour(std::size_t k) {
  static constexpr std::array<chart::Colour, 7> palette{{{0, 0, 0},
                                                         {0, 140, 60},
                                                         {200, 110, 0},
                                                         {140, 0, 160},
                                                         {0, 150, 170},
                                                         {120, 80, 40},
                                                         {110, 110, 110}}};
  return palette[k % palette.size()];
}

MeasuredSeries measuredSeries(const fit::MeasuredCurve& curve, const model::SingleDiode* fitted,
                              chart::Colour colour, std::string label) {
  MeasuredSeries series{{}, {}, colour, std::move(label)};
  series.points.reserve(curve.voltages.size());
  for (std::size_t k = 0; k < curve.voltages.size(); ++k)
    series.points.push_back({curve.voltages[k], curve.currents[k]});
  if (fitted) {
    // The explicit form: within about 1e-15 of the exact current, far below any residual shown.
    const model::LambertCurrent current(fitted->terms());
    series.residuals.reserve(series.points.size());
    for (const model::CurvePoint& point : series.points)
      series.residuals.push_back({point.V, point.I - current(point.V)});
  }
  return series;
}

std::vector<BandPoint> confidenceBand(const fit::FitResult& fit, const model::SingleDiode& diode,
                                      model::VoltageSpan span, int count) {
  if (!fit.correlation || count < 2) return {};
  const fit::StandardErrors& errors = fit.standardErrors;
  const model::DiodeTerms base = diode.terms();
  const double S = fit.cell.S, n = fit.cell.n;
  // The terms with parameter i moved by `delta` in its own unit: IL = Jph·S, Io = Jo·S,
  // a ∝ n.
  const auto moved = [&](int i, double delta) {
    model::DiodeTerms t = base;
    switch (i) {
      case fit::fitted::Jph:
        t.IL += delta * S;
        break;
      case fit::fitted::Rs:
        t.Rs += delta;
        break;
      case fit::fitted::Rsh:
        t.Rsh += delta;
        break;
      case fit::fitted::Jo:
        t.Io += delta * S;
        break;
      default:
        t.a *= (n + delta) / n;
        break;
    }
    return t;
  };
  constexpr double step = 1e-3;  // of each standard error: the current is smooth on that scale
  struct Difference {
    int parameter;
    model::LambertCurrent up, down;
  };
  std::vector<Difference> differences;
  for (int i = 0; i < fit::fitted::count; ++i) {
    if (!errors[i] || !(*errors[i] > 0) || fit.status[i] != fit::ParameterStatus::ok) continue;
    const double h = step * *errors[i];
    differences.push_back(
        {i, model::LambertCurrent(moved(i, h)), model::LambertCurrent(moved(i, -h))});
  }
  const model::LambertCurrent current(base);
  const auto& R = *fit.correlation;
  std::vector<BandPoint> band;
  band.reserve(std::size_t(count));
  std::vector<double> d(differences.size());
  for (int k = 0; k < count; ++k) {
    const double V = model::evenVoltage(span, k, count);
    const double I = current(V);
    if (!std::isfinite(I)) continue;
    for (std::size_t i = 0; i < differences.size(); ++i)
      d[i] = (differences[i].up(V) - differences[i].down(V)) / (2 * step);
    double variance = 0;
    for (std::size_t i = 0; i < d.size(); ++i)
      for (std::size_t j = 0; j < d.size(); ++j)
        variance += d[i] * d[j] * R[differences[i].parameter][differences[j].parameter];
    const double halfWidth = 1.96 * std::sqrt(std::max(variance, 0.0));
    if (std::isfinite(halfWidth)) band.push_back({V, I - halfWidth, I + halfWidth});
  }
  return band;
}

DisplayUnits contentUnits(const ChartContent& content, const ChartView& view) {
  double largest = 0;
  const auto widen = [&largest](const std::vector<model::CurvePoint>& points) {
    for (const model::CurvePoint& point : points)
      if (std::isfinite(point.I)) largest = std::max(largest, std::fabs(point.I));
  };
  bool anyMeasured = false;
  if (view.measured)
    for (const MeasuredSeries& series : content.measured) {
      widen(series.points);
      anyMeasured = anyMeasured || !series.points.empty();
    }
  if (!(view.scaleToMeasurement && anyMeasured)) {
    if (view.exact) widen(content.exact);
    if (view.fitted) widen(content.fitted);
  }
  return displayUnits(view.unit, largest, view.generator);
}

}  // namespace analysis

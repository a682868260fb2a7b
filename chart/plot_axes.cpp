/*
 * Builds axes that scale themselves. DataRange gathers the finite values, roundAxis and decadeAxis
 * turn the gathered range into limits on whole multiples of a step, and ticks lists the values
 * between those limits.
 */
#include "plot_axes.h"

#include <algorithm>
#include <cmath>

namespace chart {

void DataRange::include(double value) {
  if (!std::isfinite(value)) return;
  if (empty) {
    lo = hi = value;
    empty = false;
  } else {
    lo = std::min(lo, value);
    hi = std::max(hi, value);
  }
}

std::vector<double> RoundAxis::ticks() const {
  // Rounding the quotients absorbs the rounding error in limits that are products of the step, so
  // a quotient such as 3.9999999 still counts as tick 4.
  const double first = std::round(lo / step), last = std::round(hi / step);
  std::vector<double> values;
  values.reserve(std::size_t(last - first) + 1);
  for (double k = first; k <= last; ++k) values.push_back(k == 0 ? 0.0 : k * step);
  return values;
}

namespace {

/// The round step (1, 2 or 5 × 10^k) nearest above `span / intervals`, and its exponent k.
double roundStep(double span, int intervals, int& exponent) {
  const double raw = span / std::max(1, intervals);
  exponent = int(std::floor(std::log10(raw)));
  const double decade = std::pow(10.0, exponent);
  const double mantissa = raw / decade;
  for (double candidate : {1.0, 2.0, 5.0})
    if (mantissa <= candidate * (1 + 1e-9)) return candidate * decade;
  ++exponent;
  return 10 * decade;
}

}  // namespace

RoundAxis roundAxis(DataRange range, int intervals) {
  if (range.empty) range = {0, 1, false};
  // A span at rounding-error size of the values counts as one value; with a zero span, log10 in
  // roundStep would yield no finite step.
  if (range.hi - range.lo <= 1e-12 * std::max(std::fabs(range.lo), std::fabs(range.hi))) {
    const double half = range.lo == 0 ? 1 : 0.1 * std::fabs(range.lo);
    range.lo -= half;
    range.hi += half;
  }
  RoundAxis axis;
  int exponent = 0;
  axis.step = roundStep(range.hi - range.lo, intervals, exponent);
  axis.lo = std::floor(range.lo / axis.step) * axis.step;
  axis.hi = std::ceil(range.hi / axis.step) * axis.step;
  // Keeps the axis at least one step wide, so the divisions in PlotMapping never meet a zero span.
  if (axis.hi == axis.lo) axis.hi = axis.lo + axis.step;
  // Step 0.2 has exponent −1, so one decimal; steps of 1 or more need none.
  axis.decimals = std::max(0, -exponent);
  return axis;
}

RoundAxis decadeAxis(DataRange log10Range, int intervals) {
  if (log10Range.empty) log10Range = {0, 1, false};
  RoundAxis axis;
  axis.lo = std::floor(log10Range.lo);
  axis.hi = std::max(std::ceil(log10Range.hi), axis.lo + 1);
  axis.step = std::max(1.0, std::ceil((axis.hi - axis.lo) / std::max(1, intervals)));
  // Limits on whole multiples of the step, so that the ticks fall on them.
  axis.lo = std::floor(axis.lo / axis.step) * axis.step;
  axis.hi = std::ceil(axis.hi / axis.step) * axis.step;
  axis.decimals = 0;
  return axis;
}

}  // namespace chart

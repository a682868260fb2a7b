#pragma once

#include <vector>

/// @brief Axes that scale themselves to their data: round limits and ticks, and the mapping of
/// data to pixels inside a plot rectangle.
namespace chart {

/// @brief The values one axis must show, gathered one by one; empty until the first finite one.
struct DataRange {
  double lo = 0, hi = 0;
  bool empty = true;

  /// Widens the range to `value`; non-finite values are passed over.
  void include(double value);
};

/// @brief A linear axis whose limits are whole multiples of a round step (1, 2 or 5 × 10^k).
struct RoundAxis {
  double lo = 0, hi = 1, step = 1;
  int decimals = 0;  ///< digits after the decimal separator that a tick label needs

  /// The tick values lo, lo + step, … hi, each computed as a whole multiple of the step (no
  /// running sum) and without negative zeros.
  std::vector<double> ticks() const;
};

/// The round axis that covers `range` with about `intervals` steps (at least half as many,
/// at most two more): the step is the round one nearest above the span / `intervals`. A range
/// of one value is widened by a tenth of it each way (by 1 around 0), an empty one is [0, 1].
///   roundAxis({-5.003, 0.36}, 6)  -> lo -6, hi 1, step 1
///   roundAxis({0, 0.655}, 6)      -> lo 0, hi 0.8, step 0.2, decimals 1
///   roundAxis({2, 2}, 6)          -> lo 1.8, hi 2.2, step 0.1, decimals 1
RoundAxis roundAxis(DataRange range, int intervals);

/// The axis of a logarithmic scale, in decades: `log10Range` holds log10 of the values
/// shown, and the axis's limits are whole decades, a tick every `step` decades (1, or more
/// where the data span more than `intervals` decades). decimals is 0. An empty range is
/// [0, 1] (1 … 10), one value is widened to the decades around it.
///   decadeAxis({-11.3, -1.7}, 8)  -> lo -12, hi 0, step 2   (1e-12 … 1)
///   decadeAxis({0.2, 1.5}, 8)     -> lo 0, hi 2, step 1
RoundAxis decadeAxis(DataRange log10Range, int intervals);

/// @brief The plot rectangle in pixels (y growing downward) and its two axes: data to pixels.
struct PlotMapping {
  double left = 0, top = 0, width = 1, height = 1;
  RoundAxis x, y;

  double pixelX(double value) const { return left + (value - x.lo) / (x.hi - x.lo) * width; }
  /// Larger values higher up: y.hi at the top edge, y.lo at the bottom one.
  double pixelY(double value) const { return top + (y.hi - value) / (y.hi - y.lo) * height; }
};

}  // namespace chart

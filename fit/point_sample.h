#pragma once

#include <cstddef>
#include <optional>
#include <vector>

namespace fit {

/// @brief Some of a curve's points, evenly taken: what the starts and the approximate optimum
/// are found on, where a curve has more points than they need.
struct PointSample {
  std::vector<double> V, I;
  std::vector<double> weights;  ///< empty where the curve has none
};

/// Every k-th point from the first, k = ⌈points/most⌉, with its weight where `weights` is given.
/// Nothing where there are at most `most` points, or where those taken no longer show the
/// curve: fewer than 10 different voltages (twice the unknowns), or fewer than half as many as
/// so many points could have (a curve that repeats one voltage at every other line).
///   100 points, most 25   -> points 0, 4, 8, … 96
///   20 points, most 25    -> nothing: all of them are few enough
std::optional<PointSample> evenlyTaken(const std::vector<double>& V, const std::vector<double>& I,
                                       const std::vector<double>* weights, std::size_t most);

/// How many different values `values` holds.
std::size_t distinctCount(const std::vector<double>& values);

}  // namespace fit

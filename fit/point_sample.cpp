#include "point_sample.h"

#include <algorithm>

#include "unknowns.h"

namespace fit {

std::size_t distinctCount(const std::vector<double>& values) {
  // A sweep's voltages come in order: counted in one pass, without a sorted copy.
  if (std::is_sorted(values.begin(), values.end())) {
    std::size_t count = values.empty() ? 0 : 1;
    for (std::size_t k = 1; k < values.size(); ++k) count += values[k] != values[k - 1];
    return count;
  }
  std::vector<double> sorted(values);
  std::sort(sorted.begin(), sorted.end());
  return std::size_t(std::unique(sorted.begin(), sorted.end()) - sorted.begin());
}

std::optional<PointSample> evenlyTaken(const std::vector<double>& V, const std::vector<double>& I,
                                       const std::vector<double>* weights, std::size_t most) {
  if (V.size() <= most) return std::nullopt;
  PointSample sample;
  const std::size_t stride = (V.size() + most - 1) / most;
  for (std::size_t k = 0; k < V.size(); k += stride) {
    sample.V.push_back(V[k]);
    sample.I.push_back(I[k]);
    if (weights) sample.weights.push_back((*weights)[k]);
  }
  const std::size_t taken = distinctCount(sample.V);
  // All the curve's voltages are counted only where the sample's repeat many.
  if (taken < 2 * std::size_t(kUnknowns) ||
      (2 * taken < sample.V.size() && 2 * taken < distinctCount(V))) {
    return std::nullopt;
  }
  return sample;
}

}  // namespace fit

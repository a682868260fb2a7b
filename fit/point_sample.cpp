#include "point_sample.h"

#include <algorithm>

#include "unknowns.h"

namespace fit {

std::size_t distinctCount(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return std::size_t(std::unique(values.begin(), values.end()) - values.begin());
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
  if (taken < 2 * std::size_t(kUnknowns) ||
      2 * taken < std::min(distinctCount(V), sample.V.size())) {
    return std::nullopt;
  }
  return sample;
}

}  // namespace fit

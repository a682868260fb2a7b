#include "parameter_interval.h"

#include <cmath>

namespace fit {
namespace {

constexpr double z95 = 1.96;  // the normal distribution's two-sided 95 % quantile

}  // namespace

Interval interval95(int parameter, double value, double error) {
  const double z = z95 * error / value;
  switch (parameter) {
    case fitted::Rsh:
      if (z >= 1) return {value / (1 + z), std::nullopt};
      return {value / (1 + z), value / (1 - z)};
    case fitted::Jo:
      return {value * std::exp(-z), value * std::exp(z)};
    default:
      return {value - z95 * error, value + z95 * error};
  }
}

PerParameter<std::optional<Interval>> intervals95(const model::CellParameters& cell,
                                                  const StandardErrors& errors) {
  PerParameter<std::optional<Interval>> intervals;
  for (int k = 0; k < fitted::count; ++k) {
    if (errors[k])
      intervals[std::size_t(k)] = interval95(k, cell.*fittedParameter(k).value, *errors[k]);
  }
  return intervals;
}

}  // namespace fit

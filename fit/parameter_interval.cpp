#include "parameter_interval.h"

#include <cmath>

#include "fit_options.h"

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

}  // namespace fit

#pragma once

#include <cmath>

#include "model/double_exponential.h"

namespace fit {

/// exp(x) and exp(x) − 1 from one call: expm1 where |x| < 0.5 (exp is then expm1 + 1, within
/// an ulp), the inline model::exponential beyond (exp − 1 within 3 ulps there). glibc's expm1
/// is far slower than its exp, and the fit needs both for every point of every iteration.
struct Growth {
  double exp, lessOne;
};
inline Growth growthOf(double x) {
  if (std::fabs(x) < 0.5) {
    const double lessOne = std::expm1(x);
    return {lessOne + 1, lessOne};
  }
  const double exp = model::exponential(x);
  return {exp, exp - 1};
}

/// growthOf in two parts, for loops that take every point's exponential first, apart from the
/// work that depends on it (so that the processor overlaps the points' exponentials): the
/// exponential that growthOf would take, 0 where it takes expm1 instead, then the growth from it.
inline double growthExponential(double x) { return std::fabs(x) < 0.5 ? 0 : model::exponential(x); }
inline Growth growthFrom(double x, double exponential) {
  if (std::fabs(x) < 0.5) return growthOf(x);
  return {exponential, exponential - 1};
}

/// Zero for a Jacobian row of finite values, NaN otherwise: a sum of these checks every entry
/// without a branch (each value times 0, summed as a tree so that the additions do not wait
/// for each other).
inline double rowCheck(const double* row) {
  return (row[0] * 0 + row[1] * 0) + (row[2] * 0 + row[3] * 0 + row[4] * 0);
}

}  // namespace fit

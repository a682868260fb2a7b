#pragma once

#include <cmath>

#include "errors.h"

/// @brief The four arithmetic operations of a run, each rounded to double and checked.
///
/// A run may not pass an overflow, a division by zero or an invalid operation silently: the
/// operation that causes one ends the run with its error. Underflow and inexact results are
/// silent, and so is arithmetic on an infinity that is already there (the exponential's
/// overflow, which the run accepts). The check costs one well-predicted branch on the result.
namespace calc::checked {

namespace detail {

/// Called only when a result is not finite: decides whether the operation itself caused it.
inline double judge(double a, double b, double result) {
  if (std::isnan(result)) {
    if (!std::isnan(a) && !std::isnan(b)) throw InvalidOperationError();
  } else if (std::isfinite(a) && std::isfinite(b)) {
    throw OverflowError();
  }
  return result;
}

}  // namespace detail

inline double add(double a, double b) {
  const double r = a + b;
  return std::isfinite(r) ? r : detail::judge(a, b, r);
}

inline double sub(double a, double b) {
  const double r = a - b;
  return std::isfinite(r) ? r : detail::judge(a, b, r);
}

inline double mul(double a, double b) {
  const double r = a * b;
  return std::isfinite(r) ? r : detail::judge(a, b, r);
}

/// x / 0 is a division by zero for finite non-zero x, 0 / 0 an invalid operation;
/// an infinity divided by zero stays infinite, as IEEE 754 has it.
inline double div(double a, double b) {
  const double r = a / b;
  if (std::isfinite(r)) return r;
  if (b == 0 && std::isfinite(a)) {
    if (a == 0) throw InvalidOperationError();
    throw DivideByZeroError();
  }
  return detail::judge(a, b, r);
}

}  // namespace calc::checked

#pragma once

#include <cmath>

#include "quad.h"

/// @brief Double-double arithmetic: a value as the unevaluated sum hi + lo of two doubles,
/// 106 significant bits, each operation within a few units of 2⁻¹⁰⁶ of its result (of its
/// operands' magnitudes for a sum that cancels). Several times cheaper than binary128's
/// software operations, for the exact figures' single Newton step and the exponential under it.
///   add({1, 0}, {1e-20, 0})  -> {1, 1e-20}    toQuad(fromQuad(x)) -> x to 106 bits
namespace model {

/// The value hi + lo with |lo| ≤ ulp(hi)/2.
struct Double2 {
  double hi, lo;
};

/// a + b exactly, as a rounded sum and its error (Knuth's two-sum).
inline Double2 twoSum(double a, double b) {
  const double s = a + b, bb = s - a;
  return {s, (a - (s - bb)) + (b - bb)};
}

/// a + b exactly where |a| ≥ |b| (Dekker's fast two-sum).
inline Double2 fastTwoSum(double a, double b) {
  const double s = a + b;
  return {s, b - (s - a)};
}

/// a·b exactly, as a rounded product and its error, where the error is no subnormal.
inline Double2 twoProduct(double a, double b) {
  const double product = a * b;
  return {product, std::fma(a, b, -product)};
}

inline Double2 add(Double2 a, Double2 b) {
  Double2 s = twoSum(a.hi, b.hi);
  const Double2 t = twoSum(a.lo, b.lo);
  s = fastTwoSum(s.hi, s.lo + t.hi);
  return fastTwoSum(s.hi, s.lo + t.lo);
}

inline Double2 add(Double2 a, double b) {
  const Double2 s = twoSum(a.hi, b);
  return fastTwoSum(s.hi, s.lo + a.lo);
}

inline Double2 negated(Double2 a) { return {-a.hi, -a.lo}; }

inline Double2 multiply(Double2 a, Double2 b) {
  const double product = a.hi * b.hi;
  const double error = std::fma(a.hi, b.hi, -product) + (a.hi * b.lo + a.lo * b.hi);
  return fastTwoSum(product, error);
}

inline Double2 multiply(Double2 a, double b) {
  const double product = a.hi * b;
  return fastTwoSum(product, std::fma(a.hi, b, -product) + a.lo * b);
}

/// a/b: the quotient in double, then the division of what is left by b.
inline Double2 divide(Double2 a, Double2 b) {
  const double quotient = a.hi / b.hi;
  const Double2 left = add(a, negated(multiply(b, quotient)));
  return fastTwoSum(quotient, left.hi / b.hi);
}

/// x rounded to 106 bits.
inline Double2 fromQuad(Quad x) {
  const double hi = static_cast<double>(x);
  return {hi, static_cast<double>(x - Quad(hi))};
}

/// hi + lo in binary128, to its rounding.
inline Quad toQuad(Double2 a) { return Quad(a.hi) + Quad(a.lo); }

}  // namespace model

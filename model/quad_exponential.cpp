#include "quad_exponential.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

namespace model {
namespace {

/// A double-double: the value hi + lo with |lo| ≤ ulp(hi)/2.
struct Double2 {
  double hi, lo;
};

/// a + b exactly, as a rounded sum and its error (Knuth's two-sum).
Double2 twoSum(double a, double b) {
  const double s = a + b, bb = s - a;
  return {s, (a - (s - bb)) + (b - bb)};
}

/// a + b exactly where |a| ≥ |b| (Dekker's fast two-sum).
Double2 fastTwoSum(double a, double b) {
  const double s = a + b;
  return {s, b - (s - a)};
}

Double2 add(Double2 a, Double2 b) {
  Double2 s = twoSum(a.hi, b.hi);
  const Double2 t = twoSum(a.lo, b.lo);
  s = fastTwoSum(s.hi, s.lo + t.hi);
  return fastTwoSum(s.hi, s.lo + t.lo);
}

Double2 multiply(Double2 a, Double2 b) {
  const double product = a.hi * b.hi;
  const double error = std::fma(a.hi, b.hi, -product) + (a.hi * b.lo + a.lo * b.hi);
  return fastTwoSum(product, error);
}

/// 2^power for −1022 ≤ power ≤ 1023, from its bits: a multiplication by it is std::ldexp's
/// result without the call.
double powerOfTwo(int power) { return std::bit_cast<double>(std::uint64_t(1023 + power) << 52); }

/// a·2^power (−1022 ≤ power ≤ 1023), exact where neither part leaves the normal doubles.
Double2 scaled(Double2 a, int power) {
  const double scale = powerOfTwo(power);
  return {a.hi * scale, a.lo * scale};
}

Double2 fromQuad(Quad x) {
  const double hi = static_cast<double>(x);
  return {hi, static_cast<double>(x - Quad(hi))};
}

Quad toQuad(Double2 a) { return Quad(a.hi) + Quad(a.lo); }

constexpr int taylorTerms = 11;
constexpr int doublings = 8;

/// 1/j! for j = 0 … taylorTerms as double-doubles, from binary128.
std::array<Double2, taylorTerms + 1> inverseFactorials() {
  std::array<Double2, taylorTerms + 1> table{};
  Quad factorial = 1;
  for (int j = 0; j <= taylorTerms; ++j) {
    if (j > 0) factorial *= j;
    // cppcheck takes the table for taylorTerms long, not taylorTerms + 1: j ≤ taylorTerms is in it.
    // cppcheck-suppress containerOutOfBounds
    table[std::size_t(j)] = fromQuad(1 / factorial);
  }
  return table;
}

/// ln 2 in three parts, each a double: their sum holds it to about 160 bits.
constexpr double ln2High = 0x1.62e42fefa39efp-1, ln2Middle = 0x1.abc9e3b39803fp-56,
                 ln2Low = 0x1.7b57a079a1934p-111;

}  // namespace

QuadGrowth quadGrowth(Quad x) {
  const Quad magnitude = x < 0 ? -x : x;
  // Below 1e-280 a double-double's low part would be subnormal.
  if (!(magnitude >= Quad(1e-280) && magnitude <= 700)) {
    if (x >= -1) {
      const Quad lessOne = expm1q(x);
      return {lessOne + 1, lessOne};
    }
    const Quad exp = expq(x);
    return {exp, exp - 1};
  }
  static const std::array<Double2, taylorTerms + 1> c = inverseFactorials();
  const double k = std::nearbyint(static_cast<double>(x) / ln2High);
  // k·ln2High is exact in binary128 (53 + 11 bits), and so is each product below its rounding.
  const Quad r =
      ((x - Quad(k) * Quad(ln2High)) - Quad(k) * Quad(ln2Middle)) - Quad(k) * Quad(ln2Low);
  const Double2 y = scaled(fromQuad(r), -doublings);  // |y| ≤ 0.35/256
  // expm1(y) = y + y²·(1/2! + y·(1/3! + … + y/11!))
  // cppcheck takes c for taylorTerms long, not taylorTerms + 1: its last entry is c[taylorTerms].
  // cppcheck-suppress containerOutOfBounds
  Double2 series = c[taylorTerms];
  for (int j = taylorTerms - 1; j >= 2; --j) series = add(c[std::size_t(j)], multiply(y, series));
  Double2 e = add(y, multiply(multiply(y, y), series));
  for (int step = 0; step < doublings; ++step) e = multiply(e, add(e, {2, 0}));
  const int power = int(k);
  // 2ᵏ scales in binary128, where a double-double's low part near exp(−700) would be subnormal.
  const Quad exp = toQuad(add({1, 0}, e)) * Quad(powerOfTwo(power));
  const Double2 lessOne = add(scaled(e, power), twoSum(powerOfTwo(power), -1));
  return {exp, toQuad(lessOne)};
}

}  // namespace model

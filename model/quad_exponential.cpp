#include "quad_exponential.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

#include "double_double.h"

namespace model {
namespace {

/// 2^power for −1022 ≤ power ≤ 1023, from its bits: a multiplication by it is std::ldexp's
/// result without the call.
double powerOfTwo(int power) { return std::bit_cast<double>(std::uint64_t(1023 + power) << 52); }

/// a·2^power (−1022 ≤ power ≤ 1023), exact where neither part leaves the normal doubles.
Double2 scaled(Double2 a, int power) {
  const double scale = powerOfTwo(power);
  return {a.hi * scale, a.lo * scale};
}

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

/// expm1(r) for |r| ≤ 0.35 in double-double: e = expm1(r/2⁸) by its Taylor series, then the
/// eight doublings.
Double2 reducedGrowthLessOne(Double2 r) {
  static const std::array<Double2, taylorTerms + 1> c = inverseFactorials();
  const Double2 y = scaled(r, -doublings);  // |y| ≤ 0.35/256
  // expm1(y) = y + y²·(1/2! + y·(1/3! + … + y/11!))
  // cppcheck takes c for taylorTerms long, not taylorTerms + 1: its last entry is c[taylorTerms].
  // cppcheck-suppress containerOutOfBounds
  Double2 series = c[taylorTerms];
  for (int j = taylorTerms - 1; j >= 2; --j) series = add(c[std::size_t(j)], multiply(y, series));
  Double2 e = add(y, multiply(multiply(y, y), series));
  for (int step = 0; step < doublings; ++step) e = multiply(e, add(e, {2, 0}));
  return e;
}

/// The libquadmath values, for arguments beyond the double-double path.
QuadGrowth libquadmathGrowth(Quad x) {
  if (x >= -1) {
    const Quad lessOne = expm1q(x);
    return {lessOne + 1, lessOne};
  }
  const Quad exp = expq(x);
  return {exp, exp - 1};
}

}  // namespace

QuadGrowth quadGrowth(Quad x) {
  const Quad magnitude = x < 0 ? -x : x;
  // Below 1e-280 a double-double's low part would be subnormal.
  if (!(magnitude >= Quad(1e-280) && magnitude <= 700)) return libquadmathGrowth(x);
  const double k = std::nearbyint(static_cast<double>(x) / ln2High);
  // k·ln2High is exact in binary128 (53 + 11 bits), and so is each product below its rounding.
  const Quad r =
      ((x - Quad(k) * Quad(ln2High)) - Quad(k) * Quad(ln2Middle)) - Quad(k) * Quad(ln2Low);
  const Double2 e = reducedGrowthLessOne(fromQuad(r));
  const int power = int(k);
  // 2ᵏ scales in binary128, where a double-double's low part near exp(−700) would be subnormal.
  const Quad exp = toQuad(add({1, 0}, e)) * Quad(powerOfTwo(power));
  const Double2 lessOne = add(scaled(e, power), twoSum(powerOfTwo(power), -1));
  return {exp, toQuad(lessOne)};
}

DoubleDoubleGrowth doubleDoubleGrowth(Double2 x) {
  const double magnitude = std::fabs(x.hi);
  if (!(magnitude >= 1e-280 && magnitude <= 600)) {
    const QuadGrowth growth = libquadmathGrowth(toQuad(x));
    return {fromQuad(growth.exp), fromQuad(growth.lessOne)};
  }
  const double k = std::nearbyint(x.hi / ln2High);
  // x − k·ln 2 in double-double: x.hi − k·ln2High is exact (the two lie within a factor 2 of
  // each other where k ≠ 0), the tail's terms are summed as double-doubles.
  const Double2 high = twoProduct(k, ln2High), middle = twoProduct(k, ln2Middle);
  Double2 tail = twoSum(x.lo, -high.lo);
  tail = add(tail, negated(middle));
  tail = add(tail, -k * ln2Low);
  const Double2 r = add(Double2{x.hi - high.hi, 0}, tail);
  const Double2 e = reducedGrowthLessOne(r);
  const int power = int(k);
  return {scaled(add({1, 0}, e), power), add(scaled(e, power), twoSum(powerOfTwo(power), -1))};
}

}  // namespace model

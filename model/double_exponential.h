#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

namespace model {

/// 2^(j/128) for j = 0…127 as its double's bits less j·2^45 (so that adding k·2^45 for
/// k = 128·e + j also adds e to the exponent) and the rounding left in that double, relative
/// to it.
struct ExponentialTableEntry {
  double tail;
  std::uint64_t bits;
};
extern const ExponentialTableEntry exponentialTable[128];

/// exp(x) within about 0.51 ulp, inline and without libm's call and error handling: the fit's
/// residual loops take one or two exponentials a point. exp(x) = 2^(k/128)·exp(r) with
/// k = round(x·128/ln 2), |r| ≤ ln 2/256, 2^(k/128) from the table and exp(r) from its Taylor
/// polynomial to r⁵ (the next term is below 1e-18 of it). Beyond |x| ≥ 708, and for NaN,
/// std::exp, which overflows, underflows to subnormals and propagates NaN as it should.
///   exponential(0) -> 1    exponential(1) -> 2.718281828459045    exponential(800) -> inf
inline double exponential(double x) {
  if (!(std::fabs(x) < 708)) return std::exp(x);
  constexpr double scaledInverseLn2 = 0x1.71547652b82fep+7;  // 128/ln 2
  constexpr double roundingShift = 0x1.8p52;                 // adding it rounds to an integer
  // ln 2/128 in two parts, the first with 36 bits, so that |k| < 2^17 times it is exact
  constexpr double ln2Over128High = 0x1.62e42fefa0000p-8;
  constexpr double ln2Over128Low = 0x1.cf79abc9e3b3ap-47;
  const double shifted = x * scaledInverseLn2 + roundingShift;
  const std::uint64_t k = std::bit_cast<std::uint64_t>(shifted);  // low bits: k
  const double kd = shifted - roundingShift;
  const double r = (x - kd * ln2Over128High) - kd * ln2Over128Low;
  const ExponentialTableEntry& entry = exponentialTable[k % 128];
  const double scale = std::bit_cast<double>(entry.bits + (k << 45));
  const double r2 = r * r;
  const double expRLessOne =
      entry.tail + r + r2 * (0.5 + r * (1.0 / 6)) + r2 * r2 * (1.0 / 24 + r * (1.0 / 120));
  return scale + scale * expRLessOne;
}

}  // namespace model

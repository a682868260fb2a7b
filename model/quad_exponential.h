#pragma once

#include "double_double.h"
#include "quad.h"

namespace model {

/// exp(x) and exp(x) − 1 of one argument.
struct QuadGrowth {
  Quad exp, lessOne;
};

/// @brief exp(x) and exp(x) − 1 for a binary128 x, each to a relative error of about 1e-30,
/// far below the 1e-16 of the double each model figure is rounded to once, and several times
/// faster than libquadmath's expm1q and expq, which give all 113 bits. Not for a difference
/// of nearly equal terms, which needs those (SingleDiode::nearJunction says where it serves).
///
/// For 1e-280 ≤ |x| ≤ 700 in double-double arithmetic (106-bit significands): x = k·ln 2 + r with
/// |r| ≤ ln 2 / 2 (reduced in binary128 against a three-part ln 2), e = expm1(r/2⁸) by its
/// Taylor series to the 11th power, then eight doublings expm1(2y) = expm1(y)·(expm1(y) + 2),
/// which never subtract nearly equal numbers; at last
///     exp(x) = 2ᵏ·(1 + e),   exp(x) − 1 = 2ᵏ·e + (2ᵏ − 1).
/// Elsewhere (an exponential that overflows or underflows a double, or an argument so small
/// that a double-double's low part would be subnormal) expm1q where x ≥ −1 and expq below,
/// whose binary128 range reaches to |x| ≈ 11356.
///   quadGrowth(0)      -> {1, 0}
///   quadGrowth(1e-30)  -> {1, 1e-30}    (exp − 1 keeps its relative accuracy near 0)
///   quadGrowth(800)    -> {exp(800), exp(800) − 1} by libquadmath
QuadGrowth quadGrowth(Quad x);

/// exp(x) and exp(x) − 1 of one double-double argument.
struct DoubleDoubleGrowth {
  Double2 exp, lessOne;
};

/// quadGrowth for a double-double x, in double-double throughout (the reduction
/// x − k·ln 2 too), each to a relative error of about 1e-31 for 1e-280 ≤ |x| ≤ 600; elsewhere
/// libquadmath's values rounded to double-doubles (whose low part may then be subnormal).
///   doubleDoubleGrowth({1, 0}) -> {e, e − 1} to 106 bits
DoubleDoubleGrowth doubleDoubleGrowth(Double2 x);

}  // namespace model

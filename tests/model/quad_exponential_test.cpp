#include <gtest/gtest.h>

#include <random>

#include "model/quad_exponential.h"

namespace {

using model::Quad;

/// |a − b|/|b|, 0 where both are 0.
double relative(Quad a, Quad b) {
  if (b == 0) return a == 0 ? 0 : INFINITY;
  return static_cast<double>(fabsq((a - b) / b));
}

// Against libquadmath's full 113 bits: the double-double path holds both values to about
// 1e-31 (the bound here leaves a decade), well past the double's 1e-16 that the model rounds
// each figure to; beyond |x| = 700 it is libquadmath itself.
TEST(QuadGrowth, MatchesLibquadmathAcrossTheRange) {
  struct Span {
    const char* name;
    double scale;
  };
  const Span spans[] = {{"near 0, where exp − 1 must keep its relative accuracy", 1e-6},
                        {"the reduced argument's span", 0.4},
                        {"a cell's junction, both sides", 40},
                        {"up to the double-double's limit", 700},
                        {"libquadmath's range beyond", 5000}};
  std::mt19937_64 random(128);
  std::uniform_real_distribution<double> unit(-1, 1);
  for (const Span& span : spans) {
    double worstExp = 0, worstLessOne = 0;
    for (int k = 0; k < 20000; ++k) {
      // Arguments with binary128 digits beyond a double's.
      const Quad x = Quad(span.scale * unit(random)) * (1 + Quad(unit(random)) * Quad(1e-20));
      const model::QuadGrowth growth = model::quadGrowth(x);
      worstExp = std::max(worstExp, relative(growth.exp, expq(x)));
      worstLessOne = std::max(worstLessOne, relative(growth.lessOne, expm1q(x)));
    }
    EXPECT_LT(worstExp, 1e-30) << span.name;
    EXPECT_LT(worstLessOne, 1e-30) << span.name;
  }
}

// The double-double argument's path, its reduction in double-double too, to the same bound
// against libquadmath at the same argument, up to its limit of 600 (beyond, exp(−700)'s low
// part would be subnormal).
TEST(DoubleDoubleGrowth, MatchesLibquadmathAcrossTheRange) {
  std::mt19937_64 random(106);
  std::uniform_real_distribution<double> unit(-1, 1);
  for (const double scale : {1e-6, 0.4, 40.0, 600.0}) {
    double worstExp = 0, worstLessOne = 0;
    for (int k = 0; k < 20000; ++k) {
      const model::Double2 x = {scale * unit(random), scale * 1e-17 * unit(random)};
      const model::DoubleDoubleGrowth growth = model::doubleDoubleGrowth(x);
      const Quad exact = model::toQuad(x);
      worstExp = std::max(worstExp, relative(model::toQuad(growth.exp), expq(exact)));
      worstLessOne = std::max(worstLessOne, relative(model::toQuad(growth.lessOne), expm1q(exact)));
    }
    EXPECT_LT(worstExp, 1e-30) << scale;
    EXPECT_LT(worstLessOne, 1e-30) << scale;
  }
  EXPECT_EQ(model::doubleDoubleGrowth({0, 0}).lessOne.hi, 0);
  EXPECT_EQ(model::doubleDoubleGrowth({0, 0}).exp.hi, 1);
}

TEST(QuadGrowth, EdgeArguments) {
  const double arguments[] = {
      0,    1e-300, -1e-300, 0.34657359027997264, -0.5, -1, 1, 699.9, -699.9, 700,
      -700, 700.1,  -700.1};
  for (const double x : arguments) {
    const model::QuadGrowth growth = model::quadGrowth(x);
    EXPECT_LT(relative(growth.exp, expq(x)), 1e-30) << x;
    EXPECT_LT(relative(growth.lessOne, expm1q(x)), 1e-30) << x;
  }
  EXPECT_EQ(model::quadGrowth(0).lessOne, 0);
  EXPECT_EQ(model::quadGrowth(0).exp, 1);
}

}  // namespace

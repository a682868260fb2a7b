#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "model/lambert_w_solutions.h"
#include "model/quad.h"

namespace {

using model::Quad;

/// W0(exp(L)) in binary128: Newton's method on w + ln w = L from the double result.
Quad referenceW(double L) {
  Quad w = model::lambertW0OfExp(L);
  for (int step = 0; step < 4; ++step) w -= (w + logq(w) - L) / (1 + 1 / w);
  return w;
}

// Both sides of where W0's own series takes over from Boost's (z = exp(L) = 1e-3) and through
// the cell's working range: the rounding of exp(L) alone is half an ulp of W for small z, the
// series adds half an ulp more, Boost up to an ulp.
TEST(LambertW, OfExpWithinAnUlpOrTwoAcrossTheSeriesSwitch) {
  std::mt19937_64 random(1000);
  std::uniform_real_distribution<double> logArgument(-60, 10);
  double worstSeries = 0, worstRest = 0;
  for (int k = 0; k < 100000; ++k) {
    const double L = logArgument(random);
    const Quad reference = referenceW(L);
    const double ulp = std::ldexp(1.0, std::ilogb(static_cast<double>(reference)) - 52);
    const double off = static_cast<double>(fabsq(Quad(model::lambertW0OfExp(L)) - reference)) / ulp;
    double& worst = L < std::log(1e-3) ? worstSeries : worstRest;
    worst = std::max(worst, off);
  }
  EXPECT_LT(worstSeries, 1.1);
  EXPECT_LT(worstRest, 2);
}

// Where exp(L) ≥ 18, Boost's rational forms in ln z taken at L itself: within Boost's own
// worst case on each of their spans, up to where Newton's method takes over.
TEST(LambertW, OfExpFromItsLogarithmOnEachSpan) {
  const double spans[][2] = {{std::log(18.0), 9.2}, {9.2, 32}, {32, 100}, {100, 700}};
  std::mt19937_64 random(18);
  for (const auto& span : spans) {
    std::uniform_real_distribution<double> logArgument(span[0], span[1]);
    double worst = 0;
    for (int k = 0; k < 20000; ++k) {
      const double L = logArgument(random);
      const Quad reference = referenceW(L);
      const double ulp = std::ldexp(1.0, std::ilogb(static_cast<double>(reference)) - 52);
      worst = std::max(
          worst, static_cast<double>(fabsq(Quad(model::lambertW0OfExp(L)) - reference)) / ulp);
    }
    EXPECT_LT(worst, 1.5) << span[0] << " ≤ L < " << span[1];
  }
}

// The passes over many points give each point's current exactly as one point at a time does,
// for the W form and for the forms without it (no series resistance, no diode), and where θ
// is beyond a double.
TEST(LambertCurrent, ManyPointsAsOneAtATime) {
  const model::DiodeTerms cells[] = {{0.035, 1e-12, 0.0259, 0.5, 500},
                                     {5.0, 1e-9, 0.0259 * 72, 0.4, 300},
                                     {0.035, 1e-12, 0.0259, 0, 500},
                                     {0.035, 0, 0.0259, 0.5, 500},
                                     {0.035, 1e-12, 0.0259, 0.5, 1e12}};
  std::vector<double> V;
  for (double v = -30; v <= 60; v += 0.37) V.push_back(v);
  for (const model::DiodeTerms& cell : cells) {
    const model::LambertCurrent current(cell);
    std::vector<double> I(V.size()), scratch(V.size());
    current.currents(V.data(), V.size(), I.data(), scratch.data());
    for (std::size_t k = 0; k < V.size(); ++k) {
      const double one = current(V[k]);
      if (std::isnan(one)) {
        EXPECT_TRUE(std::isnan(I[k])) << V[k];
      } else {
        EXPECT_EQ(I[k], one) << "Rs " << cell.Rs << ", Io " << cell.Io << ", V " << V[k];
      }
    }
  }
}

}  // namespace

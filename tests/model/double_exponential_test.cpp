#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "model/double_exponential.h"
#include "model/quad.h"

namespace {

using model::Quad;

/// |exponential(x) − exp(x)| in ulps of the result (a subnormal's being the least), exp(x)
/// from binary128.
double ulpsOff(double x) {
  const Quad reference = expq(Quad(x));
  const double ulp = std::max(std::ldexp(1.0, std::ilogb(static_cast<double>(reference)) - 52),
                              std::numeric_limits<double>::denorm_min());
  return static_cast<double>(fabsq(Quad(model::exponential(x)) - reference)) / ulp;
}

// Within 0.51 ulp as glibc's exp is: the Taylor polynomial's truncation is below 1e-18 and the
// table's entries carry their rounding, so that the final rounding is nearly all of it.
TEST(DoubleExponential, WithinAboutHalfAnUlpAcrossTheRange) {
  struct Span {
    const char* name;
    double scale;
  };
  const Span spans[] = {{"the first table entry's span", 0.0027},
                        {"where the fit's growth switches to it", 1},
                        {"a cell's junction, both sides", 40},
                        {"a module's reverse bias and the fast path's limit", 707.9}};
  std::mt19937_64 random(708);
  std::uniform_real_distribution<double> unit(-1, 1);
  for (const Span& span : spans) {
    double worst = 0;
    for (int k = 0; k < 200000; ++k) worst = std::max(worst, ulpsOff(span.scale * unit(random)));
    EXPECT_LT(worst, 0.52) << span.name;
  }
}

TEST(DoubleExponential, EdgeArguments) {
  const double ln2Over256 = std::log(2.0) / 256;
  // The reduction's rounding boundaries, the fast path's limits and beyond.
  const double arguments[] = {
      0,    1e-300, -1e-300, ln2Over256, -ln2Over256, 3 * ln2Over256, 127 * ln2Over256,
      1,    -1,     707.99,  -707.99,    708,         -708,           709.78,
      -740, -745};
  for (const double x : arguments) EXPECT_LT(ulpsOff(x), 0.52) << x;
  EXPECT_EQ(model::exponential(0), 1);
  EXPECT_EQ(model::exponential(710), std::numeric_limits<double>::infinity());
  EXPECT_EQ(model::exponential(-746), 0);
  EXPECT_EQ(model::exponential(-std::numeric_limits<double>::infinity()), 0);
  EXPECT_TRUE(std::isnan(model::exponential(std::nan(""))));
}

}  // namespace

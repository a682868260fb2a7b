#include "fit/parameter_interval.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "fit/fit_options.h"

namespace {

// Each interval on the scale the residuals are near linear in: Jph, Rs and n as they are,
// Rsh through its conductance, Jo through its logarithm.
TEST(ParameterInterval, EachOnItsOwnScale) {
  struct Case {
    int parameter;
    double value, error;
    double low;
    std::optional<double> high;
  };
  const Case cases[] = {
      {fit::fitted::Jph, 0.01, 1e-5, 0.01 - 1.96e-5, 0.01 + 1.96e-5},
      {fit::fitted::Rs, 10, 1, 8.04, 11.96},
      {fit::fitted::n, 1.5, 0.01, 1.4804, 1.5196},
      // z = 1.96·σ/Rsh = 0.5: Gsh = 1e-3 ± 5e-4, so Rsh from 1/1.5e-3 to 1/5e-4.
      {fit::fitted::Rsh, 1000, 1000 * 0.5 / 1.96, 1000 / 1.5, 2000},
      // z ≥ 1: Gsh's interval reaches 0, Rsh's has no upper end.
      {fit::fitted::Rsh, 1000, 600, 1000 / (1 + 1.96 * 0.6), std::nullopt},
      {fit::fitted::Rsh, 1000, 1000 / 1.96, 500, std::nullopt},
      // ln Jo ± 0.98: a factor e^0.98 either way, not Jo ± 9.8e-14.
      {fit::fitted::Jo, 1e-13, 5e-14, 1e-13 * std::exp(-0.98), 1e-13 * std::exp(0.98)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << fit::fittedParameterName(c.parameter) << " " << c.value << " ± " << c.error);
    const fit::Interval interval = fit::interval95(c.parameter, c.value, c.error);
    EXPECT_NEAR(interval.low, c.low, 1e-12 * std::fabs(c.low));
    ASSERT_EQ(interval.high.has_value(), c.high.has_value());
    if (c.high) {
      EXPECT_NEAR(*interval.high, *c.high, 1e-12 * std::fabs(*c.high));
    }
    EXPECT_LT(interval.low, c.value);
    if (interval.high) {
      EXPECT_GT(*interval.high, c.value);
    }
  }
}

// Each parameter's interval from its own value and error, none where it has no error (held,
// on a bound, undetermined).
TEST(ParameterInterval, EachParameterOfACell) {
  const model::CellParameters cell{0.5, 0.01, 10, 50000, 1e-13, 1.2, 300};
  fit::StandardErrors errors;
  errors.Rs = 1;
  errors.Rsh = 25000;
  errors.n = 0.01;
  const auto intervals = fit::intervals95(cell, errors);
  EXPECT_FALSE(intervals[fit::fitted::Jph]);
  EXPECT_FALSE(intervals[fit::fitted::Jo]);
  ASSERT_TRUE(intervals[fit::fitted::Rs] && intervals[fit::fitted::Rsh] &&
              intervals[fit::fitted::n]);
  EXPECT_DOUBLE_EQ(intervals[fit::fitted::Rs]->low, 8.04);
  EXPECT_DOUBLE_EQ(intervals[fit::fitted::n]->low, 1.2 - 0.0196);
  // z = 0.98: Rsh's interval has an upper end, 50000/0.02.
  EXPECT_DOUBLE_EQ(intervals[fit::fitted::Rsh]->low, 50000 / 1.98);
  EXPECT_NEAR(*intervals[fit::fitted::Rsh]->high, 50000 / 0.02, 1e-6);
}

}  // namespace

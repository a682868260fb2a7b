// The rule that gives a fitted parameter its status, and the correlation of the estimates.
#include "fit/parameter_status.h"

#include <gtest/gtest.h>

#include <cmath>

#include "fit/cell_bounds.h"

namespace {

using fit::ParameterStatus;

TEST(ParameterStatusRule, FreeParameterByItsRelativeError) {
  const struct {
    double value;
    std::optional<double> error;
    bool logarithmic;
    ParameterStatus status;
  } cases[] = {
      {0.3, 0.01, false, ParameterStatus::ok},
      {0.3, 0.3, false, ParameterStatus::ok},  // 100 % is still ok
      {0.3, 0.30000000000000004, false, ParameterStatus::undetermined},
      {-2.0, 1.5, false, ParameterStatus::ok},  // the error against |value|
      {0.3, std::nullopt, false, ParameterStatus::undetermined},
      {0.3, NAN, false, ParameterStatus::undetermined},
      // on the logarithm: σ_Jo/Jo = σ of ln Jo, within ln 10 (2.30) a decade
      {1e-10, 2.3e-10, true, ParameterStatus::ok},
      {1e-10, 2.31e-10, true, ParameterStatus::undetermined},
      {1e-10, 2.31e-10, false, ParameterStatus::undetermined},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fit::freeParameterStatus(c.value, c.error, c.logarithmic), c.status)
        << c.value << " ± " << c.error.value_or(-1);
  }
}

// Held where the box pins the unknown, at its bound where the estimate sits on a side, and the
// correlation signed for Rsh (its unknown is 1/Rsh), 0 off the diagonal for those not ok.
TEST(ParameterStatusRule, AssessedFromTheUnknownsAndTheirBox) {
  fit::Bounds bounds = fit::physicalBounds();
  bounds.lower[fit::kN] = bounds.upper[fit::kN] = 1.5;         // n held
  const fit::Unknowns x{0.02, 0, 1e-4, std::log(1e-12), 1.5};  // Rs on its bound 0
  fit::UnknownsCovariance covariance;
  const double sigma[fit::kUnknowns] = {1e-5, 0, 1e-7, 0.1, 0};
  for (int k : {fit::kIL, fit::kGsh, fit::kLogIo}) {
    covariance.estimated[k] = true;
    covariance.matrix[k * fit::kUnknowns + k] = sigma[k] * sigma[k];
  }
  // IL and Gsh correlated by +0.5: Jph and Rsh by −0.5
  covariance.matrix[fit::kIL * fit::kUnknowns + fit::kGsh] =
      covariance.matrix[fit::kGsh * fit::kUnknowns + fit::kIL] = 0.5 * sigma[0] * sigma[2];
  const fit::AssessedParameters a = fit::assessParameters(x, covariance, 0.5, bounds);
  using namespace fit::fitted;
  EXPECT_EQ(a.status[Jph], ParameterStatus::ok);
  EXPECT_EQ(a.status[Rs], ParameterStatus::atBound);
  EXPECT_EQ(a.status[Rsh], ParameterStatus::ok);
  EXPECT_EQ(a.status[Jo], ParameterStatus::ok);
  EXPECT_EQ(a.status[n], ParameterStatus::held);
  EXPECT_DOUBLE_EQ(*a.standardErrors.Jph, 2e-5);          // σ_IL/S
  EXPECT_DOUBLE_EQ(*a.standardErrors.Rsh, 1e-7 / 1e-8);   // σ_Gsh/Gsh²
  EXPECT_NEAR(*a.standardErrors.Jo, 2e-12 * 0.1, 1e-27);  // Jo·σ_lnIo
  EXPECT_FALSE(a.standardErrors.Rs || a.standardErrors.n);
  ASSERT_TRUE(a.correlation);
  EXPECT_DOUBLE_EQ((*a.correlation)[Jph][Rsh], -0.5);
  EXPECT_DOUBLE_EQ((*a.correlation)[Rsh][Jph], -0.5);
  EXPECT_EQ((*a.correlation)[Jph][Jo], 0);
  EXPECT_EQ((*a.correlation)[Rs][Rs], 1);
  EXPECT_EQ((*a.correlation)[Rs][Jph], 0);
  // A covariance that differs from its transpose in the last bits, as sums in floating point
  // leave it, still gives one correlation to both halves.
  covariance.matrix[fit::kIL * fit::kUnknowns + fit::kLogIo] = 0.3 * sigma[0] * sigma[3];
  covariance.matrix[fit::kLogIo * fit::kUnknowns + fit::kIL] =
      std::nextafter(0.3 * sigma[0] * sigma[3], 1.0);
  const fit::AssessedParameters b = fit::assessParameters(x, covariance, 0.5, bounds);
  ASSERT_TRUE(b.correlation);
  EXPECT_EQ((*b.correlation)[Jph][Jo], (*b.correlation)[Jo][Jph]);
  EXPECT_NEAR((*b.correlation)[Jph][Jo], 0.3, 1e-15);
  EXPECT_EQ(fit::statusWarning("Rs", a.status[Rs]),
            "Rs がモデルの範囲の端にあります: 最適点は範囲の外です");
  EXPECT_EQ(fit::statusWarning("n", a.status[n]), "");
}

}  // namespace

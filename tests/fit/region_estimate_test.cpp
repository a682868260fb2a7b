#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "fit/cell_fit.h"
#include "fit/fit_error.h"
#include "fit/region_estimate.h"
#include "support/span_curve.h"
#include "support/wandering_curve.h"

// The region-based estimate on exact curves of several cells, and its ± on noisy ones.
namespace {

using model::CellParameters;

struct RegionCase {
  const char* name;
  CellParameters cell;  // S, Jph, Rs, Rsh, Jo, n, T
  double tolerance;     // largest relative error of any of the five
};

// On exact curves of 100 points from −0.1·Voc to 1.02·Voc the regions' fits are exact but for
// the short-circuit line's slope, which holds the diode's conductance near 0 V too: Rsh
// comes out low by a share of that conductance over the shunt's, the others within 1e-5.
const RegionCase regionCases[] = {
    {"defaultCell", {0.5, 0.01, 10, 50000, 1e-13, 1, 300}, 1e-4},
    {"highRs", {0.5, 0.01, 60, 50000, 1e-13, 1, 300}, 1e-4},
    {"lowRsh", {0.5, 0.01, 10, 150, 1e-13, 1, 300}, 1e-4},
    {"module60", {243.36, 0.0365, 0.3, 300, 2e-12, 61, 298.15}, 1e-4},
};

class RegionRecovery : public testing::TestWithParam<RegionCase> {};

TEST_P(RegionRecovery, GivesAnExactCurvesParametersBack) {
  const RegionCase& c = GetParam();
  const CellParameters& truth = c.cell;
  const double Voc = *model::exactFigures(truth).Voc;
  const fit::MeasuredCurve curve = spanCurve(truth, -0.1 * Voc, 1.02 * Voc, 100);
  fit::FitOptions options;
  options.estimator = fit::Estimator::region;
  const fit::FitResult r = fit::fitCurves({curve}, truth.S, truth.T, options);
  EXPECT_EQ(r.estimator, fit::Estimator::region);
  const double fitted[] = {r.cell.Jph, r.cell.Rs, r.cell.Rsh, r.cell.Jo, r.cell.n};
  const double truths[] = {truth.Jph, truth.Rs, truth.Rsh, truth.Jo, truth.n};
  for (int k = 0; k < fit::fitted::count; ++k) {
    EXPECT_LE(std::fabs(fitted[k] / truths[k] - 1), c.tolerance)
        << fit::fittedParameterName(k) << ' ' << fitted[k];
  }
}

INSTANTIATE_TEST_SUITE_P(Cells, RegionRecovery, testing::ValuesIn(regionCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RegionEstimate, RefusesADarkCurve) {
  const CellParameters dark{1, 0, 1, 1e5, 1e-10, 1.5, 298.15};
  const fit::MeasuredCurve curve = spanCurve(dark, -0.5, 0.75, 60);
  EXPECT_FALSE(fit::regionEstimate(curve.voltages, curve.currents, dark.T));
  fit::FitOptions options;
  options.estimator = fit::Estimator::region;
  EXPECT_THROW(fit::fitCurves({curve}, dark.S, dark.T, options), fit::FitError);
}

struct JointCase {
  const char* name;
  CellParameters cell;
};

// Curves fitted together: the region estimate's spread shrinks with their number, its bias
// (ln of a noisy diode current) does not. From the spread alone, the intervals of Rs, ln Io and
// n of 12 joint fits of 30 default curves held the truth in 7, 3 and 3. With b·bᵀ added they
// held it in all, but the errors fell on the bias's side (11 or 12 of 12 for Rs, ln Io and n, and
// 12 on the low-Rsh cell for all five) and was about half the interval: intervals twice as wide as
// they should be. Corrected for its bias and calibrated by the second level, the errors fall on
// both sides, about as wide as the ± says.
const JointCase jointCases[] = {
    {"defaultCell", {0.5, 0.01, 10, 50000, 1e-13, 1, 300}},
    {"lowRsh", {0.5, 0.01, 10, 150, 1e-13, 1, 300}},
};

class RegionJoint : public testing::TestWithParam<JointCase> {};

TEST_P(RegionJoint, ItsErrorsAreCentredAndAsWideAsItsIntervals) {
  const CellParameters& truth = GetParam().cell;
  const double truths[] = {truth.Jph * truth.S, truth.Rs, 1 / truth.Rsh,
                           std::log(truth.Jo * truth.S), truth.n};
  constexpr int fits = 12, curves = 30;
  std::mt19937_64 random(20261217);
  int covered[fit::kUnknowns] = {}, above[fit::kUnknowns] = {};
  double squares[fit::kUnknowns] = {};
  for (int f = 0; f < fits; ++f) {
    std::vector<double> V, I;
    std::vector<std::size_t> starts;
    for (int c = 0; c < curves; ++c) {
      starts.push_back(V.size());
      const fit::MeasuredCurve curve = wanderingCurve(truth, 0.98, random);
      V.insert(V.end(), curve.voltages.begin(), curve.voltages.end());
      I.insert(I.end(), curve.currents.begin(), curve.currents.end());
    }
    const std::optional<fit::RegionFit> region = fit::regionFit(V, I, truth.T, starts);
    ASSERT_TRUE(region) << f;
    for (std::size_t u = 0; u < fit::kUnknowns; ++u) {
      ASSERT_TRUE(region->covariance.estimated[u]) << f << ' ' << u;
      const double z =
          (region->x[u] - truths[u]) / std::sqrt(region->covariance.matrix[u * fit::kUnknowns + u]);
      covered[u] += std::fabs(z) <= 1.96;
      above[u] += z > 0;
      squares[u] += z * z / fits;
    }
  }
  // At 95 %, 9 or more of 12 hold the truth in 99.8 % of runs; a centred error falls on one side
  // 10 or more times in 12 in 3.9 %; a mean z² of 12 normal errors is below 0.25 in 0.3 %.
  for (std::size_t u = 0; u < fit::kUnknowns; ++u) {
    EXPECT_GE(covered[u], 9) << u;
    EXPECT_GE(above[u], 3) << u;
    EXPECT_LE(above[u], fits - 3) << u;
    EXPECT_GE(squares[u], 0.25) << u;
  }
}

INSTANTIATE_TEST_SUITE_P(Cells, RegionJoint, testing::ValuesIn(jointCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RegionFit, ItsJoIntervalsOnALowShuntCellRarelyMiss) {
  // On the low-Rsh cell the exponential region shows over few e-folds, n is skewed high (an Rsh
  // read too high leaves more of the shunt's current in the diode's) and ln Io follows it,
  // 24·(1/n_true − 1/n). The replicates of a cell with n too high spread less in ln Io, so its ±
  // from them alone was smallest where it was most wrong: of single curves at ρ 0.98 about one
  // in thirteen (11 of these 150) got a ln Io ± within a decade that missed the truth. Held to the
  // image of n's interval, such curves mostly get no ± (undetermined) rather than a wrong one: 4 of
  // 150 missed, 2 with the estimate corrected for its bias and the ± from the second level.
  const CellParameters truth{0.5, 0.01, 10, 150, 1e-13, 1, 300};
  const double logIo = std::log(truth.Jo * truth.S);
  constexpr int curves = 150;
  std::mt19937_64 random(20261218);
  int wrong = 0;
  for (int c = 0; c < curves; ++c) {
    const fit::MeasuredCurve curve = wanderingCurve(truth, 0.98, random);
    const std::optional<fit::RegionFit> region =
        fit::regionFit(curve.voltages, curve.currents, truth.T, {0});
    ASSERT_TRUE(region) << c;
    const std::size_t u = fit::kLogIo;
    const double error = std::sqrt(region->covariance.matrix[u * fit::kUnknowns + u]);
    const bool given = region->covariance.estimated[u] && error <= std::log(10.0);
    wrong += given && std::fabs(region->x[u] - logIo) > 1.96 * error;
  }
  EXPECT_LE(wrong, curves * 4 / 100) << wrong;
}

}  // namespace

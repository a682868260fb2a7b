#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <cmath>
#include <random>
#include <vector>

#include "fit/cell_fit.h"
#include "fit/correlated_noise.h"
#include "fit/current_residuals.h"
#include "fit/parameter_covariance.h"
#include "fit/parameter_interval.h"
#include "fit/voltage_noise_bias.h"
#include "fit/voltage_sensitivity.h"
#include "fit/whitened_residuals.h"
#include "model/figures.h"
#include "model/single_diode.h"
#include "support/wandering_curve.h"

// A voltage noise on a fit's points: the variances it gives the residuals, the bias it gives
// the estimate, and the ± that allows for a bias.
namespace {

constexpr std::array<bool, fit::kUnknowns> allFree{true, true, true, true, true};
/// A 150 Ω shunt: its steep points near open circuit carry most of the fit's leverage.
const model::CellParameters lowShunt{0.5, 0.01, 10, 150, 1e-13, 1, 300};

fit::Unknowns unknownsOf(const model::CellParameters& c) {
  return {c.Jph * c.S, c.Rs, 1 / c.Rsh, std::log(c.Jo * c.S), c.n};
}

/// 100 voltages from −0.1·Voc to 1.02·Voc.
std::vector<double> sweep(const model::CellParameters& cell) {
  const double Voc = *model::exactFigures(cell).Voc;
  std::vector<double> V;
  V.reserve(100);
  for (int k = 0; k < 100; ++k) V.push_back(Voc * (-0.1 + 1.12 * k / 99));
  return V;
}

TEST(IndependentNoise, FindsTheVoltagePartThatTheFitTakesOut) {
  // The residuals of the linearised least-squares fit, r = (I − H)·e, e_k ~ N(0, a + b·s_k²),
  // at the low shunt's Jacobian: the steep points' noise is mostly taken out by the fit (on
  // fitted curves of this cell a regression of r² on (1, s²) found 0.6 of b). Averaged over 400
  // seeded series, the estimate of a and b within 10 %.
  const std::vector<double> V = sweep(lowShunt), zeros(V.size(), 0);
  const fit::Unknowns x = unknownsOf(lowShunt);
  std::vector<double> model(V.size()), J(V.size() * fit::kUnknowns);
  ASSERT_TRUE(
      fit::CurrentResiduals(V, zeros, lowShunt.T).evaluate(x.data(), model.data(), J.data()));
  const std::vector<double> s = fit::voltageSensitivity(V, zeros, lowShunt.T, nullptr, x);
  const Eigen::Index n = Eigen::Index(V.size());
  const Eigen::Map<const Eigen::Matrix<double, Eigen::Dynamic, fit::kUnknowns, Eigen::RowMajor>>
      jacobian(J.data(), n, fit::kUnknowns);
  const Eigen::MatrixXd hat =
      jacobian * (jacobian.transpose() * jacobian).inverse() * jacobian.transpose();
  const double a = 2.5e-11, b = 2.5e-7;  // 0.1 % of Isc, 0.05 % of each voltage
  std::mt19937_64 random(20261217);
  std::normal_distribution<double> unit(0, 1);
  double sumA = 0, sumB = 0;
  constexpr int series = 400;
  for (int m = 0; m < series; ++m) {
    Eigen::VectorXd e(n);
    for (Eigen::Index k = 0; k < n; ++k) {
      e[k] = std::sqrt(a + b * s[std::size_t(k)] * s[std::size_t(k)]) * unit(random);
    }
    const Eigen::VectorXd fitted = e - hat * e;
    const std::vector<double> r(fitted.data(), fitted.data() + n);
    const std::optional<fit::NoiseModel> noise = fit::independentNoise({r, J, allFree, {0}, s});
    if (!noise) continue;  // no voltage part found: counted as a = b = 0
    sumA += noise->variance;
    sumB += noise->variance * noise->voltage;
  }
  EXPECT_NEAR(sumA / series / a, 1, 0.1);
  EXPECT_NEAR(sumB / series / b, 1, 0.1);
}

TEST(IndependentNoise, GivesIntervalsThatHoldTheTruthIn95Percent) {
  // 1500 seeded curves of the low shunt with independent noise, 0.1 % of Isc on the currents
  // and 0.05 % on the voltages: with the variance line regressed on (1, s²) the intervals of Jph,
  // Rs and Rsh held the truth in 89 %, with the leverage allowed for in 91 %, and with the line's
  // own uncertainty (Student's quantile at its degrees of freedom) in 95 %.
  std::mt19937_64 random(20261220);
  constexpr int curves = 1500;
  std::array<int, fit::fitted::count> covered{};
  for (int c = 0; c < curves; ++c) {
    const fit::FitResult r =
        fit::fitCurves({wanderingCurve(lowShunt, 0, random)}, lowShunt.S, lowShunt.T, {});
    const auto intervals = fit::intervals95(r.cell, r.standardErrors);
    for (int p = 0; p < fit::fitted::count; ++p) {
      const double truth = lowShunt.*fit::fittedParameter(p).value;
      const std::optional<fit::Interval>& interval = intervals[std::size_t(p)];
      covered[std::size_t(p)] +=
          interval && interval->low <= truth && (!interval->high || truth <= *interval->high);
    }
  }
  for (int p = 0; p < fit::fitted::count; ++p) {
    EXPECT_GE(covered[std::size_t(p)], 0.93 * curves) << p;
    EXPECT_LE(covered[std::size_t(p)], 0.975 * curves) << p;
  }
}

TEST(NoiseFilter, InverseDiagonalIsThatOfTheNoiseCovariance) {
  const std::vector<std::size_t> starts{0, 4};  // two curves, of 4 and 3 points
  const std::vector<double> s{0.1, -0.5, 2, 0.3, 1, 0, -1};
  const fit::NoiseModel cases[] = {
      {0.9, 2, 0, 0}, {0.98, 0.5, 0.3, 0}, {0.7, 1.5, 0.1, 0.8}, {0, 1, 0.5, 2}};
  for (const fit::NoiseModel& noise : cases) {
    Eigen::MatrixXd sigma = Eigen::MatrixXd::Zero(7, 7);
    for (Eigen::Index i = 0; i < 7; ++i) {
      for (Eigen::Index j = 0; j < 7; ++j) {
        if ((i < 4) == (j < 4)) sigma(i, j) = noise.variance * std::pow(noise.rho, std::abs(i - j));
      }
      sigma(i, i) += noise.whiteVariance(s[std::size_t(i)]);
    }
    const Eigen::MatrixXd inverse = sigma.inverse();
    const std::vector<double> diagonal = fit::NoiseFilter(noise, 7, starts, s).inverseDiagonal();
    for (Eigen::Index k = 0; k < 7; ++k) {
      EXPECT_NEAR(diagonal[std::size_t(k)], inverse(k, k), 1e-10 * inverse(k, k))
          << noise.rho << ' ' << k;
    }
  }
}

TEST(AllowForBias, WidensTheIntervalToHoldTheBiasedEstimateIn95Percent) {
  // w such that Φ(w − t) − Φ(−w − t) = 0.95, t the bias over σ; the row and column scaled.
  struct Case {
    double bias, halfWidth;  // over σ
  };
  const Case cases[] = {
      {0, 1.959964}, {0.5, 2.181477}, {1, 2.646146}, {-3, 4.644854}, {20, 21.644854}};
  for (const Case& c : cases) {
    fit::UnknownsCovariance covariance;
    covariance.estimated = allFree;
    for (std::size_t i = 0; i < fit::kUnknowns; ++i) {
      for (std::size_t j = 0; j < fit::kUnknowns; ++j) {
        covariance.matrix[i * fit::kUnknowns + j] = i == j ? 4.0 : 1.0;  // σ = 2
      }
    }
    fit::allowForBias(covariance, {2 * c.bias, 0, 0, 0, 0});
    const double factor = c.halfWidth / 1.959964;
    EXPECT_NEAR(std::sqrt(covariance.matrix[0]), 2 * factor, 1e-5) << c.bias;
    EXPECT_NEAR(covariance.matrix[1], factor, 1e-5) << c.bias;
    EXPECT_DOUBLE_EQ(covariance.matrix[fit::kUnknowns + 1], 4) << c.bias;
  }
}

TEST(VoltageNoiseBias, IsTheMeanOfTheGaussNewtonStepFromTheTruth) {
  // The least-squares step from the true unknowns on points whose voltages carry a relative
  // noise δ_k (and whose currents are exact), Δ = −(JᵀJ)⁻¹·Jᵀr with r and J at the noisy
  // voltages: to second order in δ its mean is the bias. Over 20 000 seeded curves of the low
  // shunt at 0.3 % noise the mean is about 0.05 of the step's spread and its standard error
  // 0.007 of it; the prediction within 15 % and three standard errors. Without the rows' own
  // noise (J moves with δ_k as the estimate does) the prediction was several times too large.
  const std::vector<double> V = sweep(lowShunt);
  const fit::Unknowns truth = unknownsOf(lowShunt);
  constexpr double relative = 3e-3;
  const std::optional<std::array<double, fit::kUnknowns>> bias =
      fit::voltageNoiseBias(V, lowShunt.T, nullptr, truth, allFree, relative * relative);
  ASSERT_TRUE(bias);
  const model::SingleDiode diode(lowShunt);
  std::vector<double> I;
  I.reserve(V.size());
  for (double v : V) I.push_back(diode.current(v));
  std::mt19937_64 random(20261218);
  std::normal_distribution<double> unit(0, 1);
  constexpr int curves = 20000;
  std::array<double, fit::kUnknowns> sum{}, squares{};
  std::vector<double> noisy(V.size()), r(V.size()), J(V.size() * fit::kUnknowns);
  for (int c = 0; c < curves; ++c) {
    for (std::size_t k = 0; k < V.size(); ++k) noisy[k] = V[k] * (1 + relative * unit(random));
    ASSERT_TRUE(
        fit::CurrentResiduals(noisy, I, lowShunt.T).evaluate(truth.data(), r.data(), J.data()));
    const Eigen::Map<const Eigen::Matrix<double, Eigen::Dynamic, fit::kUnknowns, Eigen::RowMajor>>
        jacobian(J.data(), Eigen::Index(V.size()), fit::kUnknowns);
    const Eigen::Matrix<double, fit::kUnknowns, 1> step = -jacobian.colPivHouseholderQr().solve(
        Eigen::Map<const Eigen::VectorXd>(r.data(), Eigen::Index(V.size())));
    for (int j = 0; j < fit::kUnknowns; ++j) {
      sum[j] += step[j] / curves;
      squares[j] += step[j] * step[j] / curves;
    }
  }
  for (int j = 0; j < fit::kUnknowns; ++j) {
    const double standardError = std::sqrt((squares[j] - sum[j] * sum[j]) / curves);
    EXPECT_NEAR(sum[j], (*bias)[j], 0.15 * std::fabs((*bias)[j]) + 3 * standardError) << j;
    EXPECT_GT(std::fabs((*bias)[j]), 4 * standardError) << j;
  }
}

}  // namespace

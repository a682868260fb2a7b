#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <cmath>
#include <random>
#include <vector>

#include "fit/cell_fit.h"
#include "fit/correlated_noise.h"
#include "fit/current_residuals.h"
#include "fit/parameter_covariance.h"
#include "fit/voltage_sensitivity.h"
#include "fit/whitened_residuals.h"
#include "support/wandering_curve.h"

// The covariance of an optimum under independent and correlated noise, the rule that chooses
// between them, the noise model's filter and its estimate.
namespace {

constexpr std::array<bool, fit::kUnknowns> allFree{true, true, true, true, true};

/// r_k = Σ_j x_j·t_k^j − y_k over t in [−1, 1] (again in each series of `length` points, by
/// default all of them): a linear model of five unknowns, its optimum and its covariance known
/// in closed form.
class Polynomial : public fit::ResidualFunction {
 public:
  explicit Polynomial(std::vector<double> y, std::size_t length = 0)
      : y_(std::move(y)), length_(length ? length : y_.size()) {}
  std::size_t size() const override { return y_.size(); }
  double t(std::size_t k) const { return -1 + 2.0 * double(k % length_) / double(length_ - 1); }
  bool evaluate(const double* x, double* r, double* J) const override {
    for (std::size_t k = 0; k < size(); ++k) {
      double power = 1, value = 0;
      for (int j = 0; j < fit::kUnknowns; ++j) {
        value += x[j] * power;
        if (J) J[k * fit::kUnknowns + std::size_t(j)] = power;
        power *= t(k);
      }
      r[k] = value - y_[k];
    }
    return true;
  }
  /// The least-squares optimum and s²·(JᵀJ)⁻¹, from the normal equations.
  fit::Unknowns optimum(Eigen::MatrixXd* plainCovariance = nullptr) const {
    Eigen::MatrixXd A(Eigen::Index(size()), fit::kUnknowns);
    Eigen::VectorXd y(static_cast<Eigen::Index>(size()));
    for (std::size_t k = 0; k < size(); ++k) {
      for (int j = 0; j < fit::kUnknowns; ++j) A(Eigen::Index(k), j) = std::pow(t(k), j);
      y[Eigen::Index(k)] = y_[k];
    }
    const Eigen::VectorXd x = (A.transpose() * A).ldlt().solve(A.transpose() * y);
    if (plainCovariance) {
      const double s2 = (A * x - y).squaredNorm() / double(size() - fit::kUnknowns);
      *plainCovariance = s2 * (A.transpose() * A).inverse();
    }
    return {x[0], x[1], x[2], x[3], x[4]};
  }

 private:
  std::vector<double> y_;
  std::size_t length_;
};

/// n values of AR(1) noise of lag-one correlation ρ and unit variance, seeded.
std::vector<double> ar1(std::size_t n, double rho, unsigned seed) {
  std::mt19937_64 random(seed);
  std::normal_distribution<double> unit(0, 1);
  std::vector<double> e(n);
  double wander = unit(random);
  for (double& v : e) {
    v = wander;
    wander = rho * wander + std::sqrt(1 - rho * rho) * unit(random);
  }
  return e;
}

/// A curve-like truth plus noise of size 1e-3 (the truth again in each series of `length`).
std::vector<double> noisy(const std::vector<double>& noise, std::size_t length = 0) {
  std::vector<double> y(noise.size());
  if (!length) length = y.size();
  for (std::size_t k = 0; k < y.size(); ++k) {
    const double t = -1 + 2.0 * double(k % length) / double(length - 1);
    y[k] = 1 + 0.5 * t - 0.2 * t * t * t + 1e-3 * noise[k];
  }
  return y;
}

TEST(CorrelationRule, TellsCorrelatedResidualsFromIndependentOnes) {
  struct Case {
    const char* name;
    std::vector<double> residuals;
    bool correlated;
  };
  std::vector<double> hidden = ar1(100, 0.98, 3);
  // A few large independent residuals, as a voltage noise gives near open circuit, dominate
  // the lag-one correlation; the signs still show the others' correlation.
  std::mt19937_64 random(4);
  std::normal_distribution<double> unit(0, 1);
  for (std::size_t k = 85; k < 100; ++k) hidden[k] = 20 * unit(random);
  std::vector<double> alternating(100);
  for (std::size_t k = 0; k < alternating.size(); ++k) alternating[k] = k % 2 ? 1 : -1;
  const Case cases[] = {
      {"white", ar1(100, 0, 1), false},
      {"ar1", ar1(100, 0.98, 2), true},
      {"ar1HiddenByLargeWhiteOnes", hidden, true},
      {"alternating", alternating, false},  // anticorrelated: no wandering offset
      {"zeros", std::vector<double>(100, 0), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fit::residualsCorrelated(c.residuals, {0}), c.correlated) << c.name;
  }
  // A voltage noise over the steep 70 % of a curve, 20 times the current's: its residuals
  // grow with the sensitivity s_k and hide the current noise's correlation from ρ̂, ρ̂_s and the
  // standardised ρ̂_w; where the curve is flat (s_k = 0) the signs still show it.
  std::vector<double> sensitivity(100, 0);
  for (std::size_t k = 30; k < 100; ++k) sensitivity[k] = 20;
  const auto withVoltageNoise = [&](std::vector<double> r, unsigned seed) {
    const std::vector<double> voltage = ar1(r.size(), 0, seed);
    for (std::size_t k = 0; k < r.size(); ++k) r[k] += sensitivity[k] * voltage[k];
    return r;
  };
  const Case steep[] = {
      {"whiteWithVoltageNoise", withVoltageNoise(ar1(100, 0, 5), 6), false},
      {"ar1WithVoltageNoise", withVoltageNoise(ar1(100, 0.98, 7), 8), true},
  };
  for (const Case& c : steep) {
    EXPECT_EQ(fit::residualsCorrelated(c.residuals, {0}, sensitivity), c.correlated) << c.name;
  }
  // The rule looks within curves only: two curves, each of alternating signs but a pair of
  // the same sign across their boundary, are not correlated.
  EXPECT_EQ(fit::signAutocorrelation({1, -1, 1, -1, -1, 1, -1, 1}, {0, 4}), -1);
}

TEST(CorrelationRule, FindsTheWanderOfMostHighRsCurves) {
  // The residuals of least-squares fits of 1000 seeded high-Rs curves: the voltage noise, as
  // large as the current's over most of the curve, hides the wander from the lag-one tests over
  // all the points, and the fit takes most of a wander at ρ 0.99 into Jph and Rsh. Of 3000 such
  // curves the rule passed 111 at ρ 0.98 and 191 at ρ 0.99 as independent before the flat
  // pairs' own autocorrelation was a test (their Rsh intervals held the truth in about a third
  // of fits), 30 and 42 since. At ρ 0 it takes about one curve in 500 for correlated.
  const model::CellParameters highRs{0.5, 0.01, 60, 50000, 1e-13, 1, 300};
  fit::FitOptions options;
  options.estimator = fit::Estimator::leastSquares;
  const auto passedAsIndependent = [&](double rho) {
    std::mt19937_64 random(20261219);
    int independent = 0;
    for (int c = 0; c < 1000; ++c) {
      const fit::MeasuredCurve curve = wanderingCurve(highRs, rho, random);
      const fit::FitResult r = fit::fitCurves({curve}, highRs.S, highRs.T, options);
      const fit::Unknowns x{r.cell.Jph * r.cell.S, r.cell.Rs, 1 / r.cell.Rsh,
                            std::log(r.cell.Jo * r.cell.S), r.cell.n};
      std::vector<double> residuals(curve.voltages.size());
      fit::CurrentResiduals(curve.voltages, curve.currents, highRs.T)
          .evaluate(x.data(), residuals.data(), nullptr);
      const std::vector<double> s =
          fit::voltageSensitivity(curve.voltages, curve.currents, highRs.T, nullptr, x);
      independent += !fit::residualsCorrelated(residuals, {0}, s);
    }
    return independent;
  };
  // These 1000 give 11 and 20; the rule without the flat pairs' values gave 40 and 63.
  const struct {
    double rho;
    int most;
  } correlated[] = {{0.98, 25}, {0.99, 35}};
  for (const auto& c : correlated) EXPECT_LE(passedAsIndependent(c.rho), c.most) << c.rho;
  EXPECT_GE(passedAsIndependent(0), 990);
}

TEST(OptimumCovariance, IsThePlainOneForIndependentNoise) {
  const Polynomial p(noisy(ar1(200, 0, 11)));
  Eigen::MatrixXd plain;
  const fit::Unknowns x = p.optimum(&plain);
  const fit::UnknownsCovariance c = fit::optimumCovariance(p, x, allFree, {0});
  EXPECT_FALSE(c.noise);
  for (int i = 0; i < fit::kUnknowns; ++i) {
    EXPECT_TRUE(c.estimated[std::size_t(i)]);
    for (int j = 0; j < fit::kUnknowns; ++j) {
      EXPECT_NEAR(c.matrix[std::size_t(i * fit::kUnknowns + j)], plain(i, j),
                  1e-9 * std::sqrt(plain(i, i) * plain(j, j)))
          << i << ' ' << j;
    }
  }
}

TEST(OptimumCovariance, WidensTheIntervalsUnderCorrelatedNoiseAndCoversTheTruth) {
  // 200 seeded series of AR(1) noise, ρ = 0.8 and 0.98: the plain intervals of the slope x1
  // hold the truth (0.5) in about half the fits, the correlation-aware ones (the largest
  // variance over the confidence set of ρ: conservative) in 95–100 %. The margins are several
  // binomial deviations (≈ 1.5 % at 95 %) from either.
  constexpr int series = 200;
  for (double rho : {0.8, 0.98}) {
    int plainCovers = 0, awareCovers = 0, given = 0;
    for (int s = 0; s < series; ++s) {
      const Polynomial p(noisy(ar1(100, rho, 100 + unsigned(s))));
      Eigen::MatrixXd plain;
      const fit::Unknowns x = p.optimum(&plain);
      const fit::UnknownsCovariance c = fit::optimumCovariance(p, x, allFree, {0});
      if (c.wandering[1]) continue;
      ++given;
      const double awareError = std::sqrt(c.matrix[1 * fit::kUnknowns + 1]);
      plainCovers += std::fabs(x[1] - 0.5) <= 1.96 * std::sqrt(plain(1, 1));
      awareCovers += std::fabs(x[1] - 0.5) <= 1.96 * awareError;
    }
    EXPECT_GE(given, 0.95 * series) << rho;
    EXPECT_LE(plainCovers, 0.70 * given) << rho;
    EXPECT_GE(awareCovers, 0.88 * given) << rho;
  }
}

TEST(OptimumCovariance, CannotBoundAnOffsetThatWandersOverTheWholeSeries) {
  // ρ = 0.98 over 100 points: the noise's level σ² = τ²/(1 − ρ²) is not pinned by one series
  // (its restricted likelihood stays within χ² of its best as ρ → 1, the level integrated out
  // with the offset), and the offset x0 takes that level whole: its variance is unbounded on
  // most series. Taken at the estimated noise, its intervals held the truth in about 60 %.
  int offsetGiven = 0;
  constexpr int series = 200;
  for (int s = 0; s < series; ++s) {
    const Polynomial p(noisy(ar1(100, 0.98, 500 + unsigned(s))));
    const fit::UnknownsCovariance c = fit::optimumCovariance(p, p.optimum(), allFree, {0});
    ASSERT_TRUE(c.noise) << s;
    offsetGiven += !c.wandering[0];
    if (c.wandering[0]) {
      EXPECT_TRUE(std::isinf(c.matrix[0])) << s;
    }
  }
  EXPECT_LE(offsetGiven, 0.5 * series);
}

TEST(OptimumCovariance, BoundsTheOffsetWhenSeriesShareTheirUnknowns) {
  // 40 series of 100 points fitted together, each its own noise of ρ = 0.98: their levels
  // pin the noise's, and the shared offset gets a variance that holds the truth. 60 joint
  // fits: 95 % ± 3 %.
  int covers = 0;
  constexpr int fits = 60, curves = 40;
  for (int f = 0; f < fits; ++f) {
    std::vector<double> noise;
    std::vector<std::size_t> starts;
    for (int c = 0; c < curves; ++c) {
      starts.push_back(noise.size());
      const std::vector<double> one = ar1(100, 0.98, 10000 + unsigned(f * curves + c));
      noise.insert(noise.end(), one.begin(), one.end());
    }
    const Polynomial p(noisy(noise, 100), 100);
    const fit::Unknowns x = p.optimum();
    const fit::UnknownsCovariance c = fit::optimumCovariance(p, x, allFree, starts);
    ASSERT_TRUE(c.noise) << f;
    ASSERT_FALSE(c.wandering[0]) << f;
    covers += std::fabs(x[0] - 1) <= 1.96 * std::sqrt(c.matrix[0]);
  }
  EXPECT_GE(covers, 0.88 * fits);
  EXPECT_LE(covers, fits - 1);
}

TEST(CellFitUnderWanderingNoise, GivesJphNoSilentlyWrongError) {
  // One curve cannot tell the size of an offset that wanders over it, and the offset goes into
  // Jph whole: on most curves Jph is undetermined. Of 300 seeded curves at ρ 0.98, those whose
  // Jph kept a ± that misses the truth were 30 on the high-Rs cell (its voltage noise hid the
  // correlation from the rule) and 9 on the default cell, now 10 and 3; the bounds leave room
  // for a few more either way.
  struct Case {
    const char* name;
    model::CellParameters cell;
    int mostMissed;  // of 300 fits
  };
  const Case cases[] = {
      {"highRs", {0.5, 0.01, 60, 50000, 1e-13, 1, 300}, 20},
      {"defaultCell", {0.5, 0.01, 10, 50000, 1e-13, 1, 300}, 7},
  };
  constexpr int curves = 300;
  for (const Case& c : cases) {
    std::mt19937_64 random(20261217);
    int missed = 0;
    for (int k = 0; k < curves; ++k) {
      const fit::FitResult r =
          fit::fitCurves({wanderingCurve(c.cell, 0.98, random)}, c.cell.S, c.cell.T, {});
      missed +=
          r.standardErrors.Jph && std::fabs(r.cell.Jph - c.cell.Jph) > 1.96 * *r.standardErrors.Jph;
    }
    EXPECT_LE(missed, c.mostMissed) << c.name;
  }
}

TEST(OptimumCovariance, KeepsThePlainOneForResidualsAtTheirRounding) {
  // Smooth, fully correlated residuals within 1e6 of the floor: a model's computing error on an
  // exact curve, not noise.
  std::vector<double> y(100);
  for (std::size_t k = 0; k < y.size(); ++k) y[k] = 1e-14 * std::sin(0.05 * double(k));
  const Polynomial p(y);
  const fit::Unknowns x = p.optimum();
  std::vector<double> r(100);
  p.evaluate(x.data(), r.data(), nullptr);
  ASSERT_TRUE(fit::residualsCorrelated(r, {0}));
  EXPECT_FALSE(fit::optimumCovariance(p, x, allFree, {0}, 1e-30).noise);
  EXPECT_TRUE(fit::optimumCovariance(p, x, allFree, {0}, 0).noise);
}

/// The covariance Σ of a noise model over the points, dense.
Eigen::MatrixXd denseCovariance(const fit::NoiseModel& noise, std::size_t n,
                                const std::vector<std::size_t>& starts,
                                const std::vector<double>& s) {
  Eigen::MatrixXd sigma = Eigen::MatrixXd::Zero(Eigen::Index(n), Eigen::Index(n));
  std::vector<std::size_t> curve(n);
  for (std::size_t k = 0, c = 0; k < n; ++k) {
    if (c + 1 < starts.size() && k >= starts[c + 1]) ++c;
    curve[k] = c;
  }
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      if (curve[i] != curve[j]) continue;
      sigma(Eigen::Index(i), Eigen::Index(j)) =
          noise.variance * std::pow(noise.rho, std::fabs(double(i) - double(j)));
    }
    sigma(Eigen::Index(i), Eigen::Index(i)) += noise.whiteVariance(s[i]);
  }
  return sigma;
}

TEST(NoiseFilter, WhitensAsTheCholeskyFactorOfTheNoiseCovariance) {
  const std::vector<std::size_t> starts{0, 4};  // two curves, of 4 and 3 points
  const std::vector<double> s{0.1, -0.5, 2, 0.3, 1, 0, -1};
  const std::vector<double> r{0.3, -1.2, 0.7, 2.1, -0.4, 0.9, 0.05};
  struct Case {
    const char* name;
    fit::NoiseModel noise;  // ρ, σ², white, voltage
  };
  const Case cases[] = {
      {"praisWinsten", {0.9, 2, 0, 0}},
      {"wanderingAndWhite", {0.98, 0.5, 0.3, 0}},
      {"withVoltagePart", {0.7, 1.5, 0.1, 0.8}},
      {"independent", {0, 1, 0.5, 2}},
  };
  for (const Case& c : cases) {
    const Eigen::MatrixXd sigma = denseCovariance(c.noise, r.size(), starts, s);
    const Eigen::LLT<Eigen::MatrixXd> cholesky(sigma);
    const Eigen::VectorXd expected =
        cholesky.matrixL().solve(Eigen::Map<const Eigen::VectorXd>(r.data(), Eigen::Index(7)));
    std::vector<double> whitened = r;
    const fit::NoiseFilter filter(c.noise, r.size(), starts, s);
    filter.whiten(whitened.data(), 1);
    for (std::size_t k = 0; k < r.size(); ++k) {
      EXPECT_NEAR(whitened[k], expected[Eigen::Index(k)], 1e-12) << c.name << ' ' << k;
    }
    EXPECT_NEAR(filter.logDeterminant(), std::log(sigma.determinant()), 1e-10) << c.name;
  }
}

TEST(NoiseMiddle, IsJTransposedSigmaJ) {
  const std::vector<std::size_t> starts{0, 4};
  const std::vector<double> s{0.1, -0.5, 2, 0.3, 1, 0, -1};
  const std::vector<double> r(7, 0);
  std::vector<double> J(std::size_t(7) * fit::kUnknowns);
  for (std::size_t k = 0; k < J.size(); ++k) J[k] = std::sin(1.3 * double(k) + 0.2);
  const fit::NoiseModel noise{0.8, 1.7, 0.2, 0.6};
  // Rs held: its row and column stay 0.
  const std::array<bool, fit::kUnknowns> free{true, false, true, true, true};
  const auto middle = fit::noiseMiddle({r, J, free, starts, s}, noise);
  const Eigen::Map<const Eigen::Matrix<double, 7, fit::kUnknowns, Eigen::RowMajor>> jacobian(
      J.data());
  const Eigen::MatrixXd expected =
      jacobian.transpose() * denseCovariance(noise, 7, starts, s) * jacobian;
  for (int i = 0; i < fit::kUnknowns; ++i) {
    for (int j = 0; j < fit::kUnknowns; ++j) {
      const double want = i == fit::kRs || j == fit::kRs ? 0 : expected(i, j);
      EXPECT_NEAR(middle[std::size_t(i * fit::kUnknowns + j)], want, 1e-12) << i << ' ' << j;
    }
  }
}

TEST(EstimateNoise, FindsTheCorrelationOfALongSeries) {
  // 2000 points of AR(1) ρ = 0.9 plus a white part of a tenth of its variance: REML's ρ within
  // 0.05 (its standard deviation here is about 0.01) and σ² within 30 %.
  const std::vector<double> wander = ar1(2000, 0.9, 21), white = ar1(2000, 0, 22);
  std::vector<double> noise(2000);
  for (std::size_t k = 0; k < noise.size(); ++k) noise[k] = wander[k] + std::sqrt(0.1) * white[k];
  const Polynomial p(noisy(noise));
  const fit::Unknowns x = p.optimum();
  std::vector<double> r(p.size()), J(p.size() * fit::kUnknowns);
  p.evaluate(x.data(), r.data(), J.data());
  const std::optional<fit::NoiseModel> model = fit::estimateNoise({r, J, allFree, {0}, {}});
  ASSERT_TRUE(model);
  EXPECT_NEAR(model->rho, 0.9, 0.05);
  EXPECT_NEAR(model->variance, 1e-6, 0.3e-6);
  EXPECT_NEAR(model->whiteVariance(0), 0.1e-6, 0.05e-6);
}

}  // namespace

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "fit/cell_fit.h"
#include "fit/fit_error.h"
#include "model/figures.h"
#include "support/published_curve.h"
#include "support/reference_model.h"
#include "support/shared_cells.h"

namespace {

using model::CellParameters;

/// A curve of `count` points from −0.2·Voc to 1.05·Voc, currents exact to the double (50-digit
/// reference), optionally with noise.
fit::MeasuredCurve exactCurve(const CellParameters& cell, int count) {
  const reference::Terms terms(cell);
  const double Voc = double(reference::voltage(terms, 0));
  fit::MeasuredCurve curve;
  curve.name = "synthetic";
  for (int k = 0; k < count; ++k) {
    const double V = Voc * (-0.2 + 1.25 * k / (count - 1));
    curve.voltages.push_back(V);
    curve.currents.push_back(double(reference::current(terms, V)));
  }
  return curve;
}

double relative(double value, double truth) { return std::fabs(value - truth) / std::fabs(truth); }

struct Cell {
  const char* name;
  CellParameters parameters;
};

// S, Jph, Rs, Rsh, Jo, n, T
const Cell cells[] = {
    {"default", shared_cells::defaultCell},
    {"module72", shared_cells::module72},
    {"lowShunt", {0.5, 0.01, 10, 150, 1e-13, 1, 300}},
    {"highSeries", {0.5, 0.01, 60, 50000, 1e-13, 1, 300}},
    {"poorCell", {1, 0.03, 2, 300, 1e-8, 1.9, 320}},
};

class ExactRecovery : public testing::TestWithParam<Cell> {};

TEST_P(ExactRecovery, GivesTheParametersBack) {
  const CellParameters& truth = GetParam().parameters;
  const fit::FitResult r = fit::fitCurves({exactCurve(truth, 100)}, truth.S, truth.T);
  EXPECT_LE(relative(r.cell.Jph, truth.Jph), 1e-9) << r.cell.Jph;
  EXPECT_LE(relative(r.cell.Rs, truth.Rs), 1e-9) << r.cell.Rs;
  EXPECT_LE(relative(r.cell.Rsh, truth.Rsh), 1e-9) << r.cell.Rsh;
  EXPECT_LE(relative(r.cell.Jo, truth.Jo), 1e-9) << r.cell.Jo;
  EXPECT_LE(relative(r.cell.n, truth.n), 1e-9) << r.cell.n;
  EXPECT_EQ(r.cell.S, truth.S);
  EXPECT_EQ(r.cell.T, truth.T);
  EXPECT_EQ(r.points, 100);
  EXPECT_LT(r.rmse, 1e-12 * truth.Jph * truth.S);
}

INSTANTIATE_TEST_SUITE_P(Cells, ExactRecovery, testing::ValuesIn(cells),
                         [](const auto& info) { return std::string(info.param.name); });

/// Measurement noise as a real tracer has it: 0.05 % on the voltage, 0.1 % on the current,
/// the current's noise correlated from point to point (a slow drift of the light, AR(1) with
/// ρ = 0.8 unless given).
fit::MeasuredCurve noisyCurve(const CellParameters& cell, int count, std::mt19937_64& random,
                              double rho = 0.8) {
  fit::MeasuredCurve curve = exactCurve(cell, count);
  std::normal_distribution<double> unit(0, 1);
  double drift = 0;
  for (std::size_t k = 0; k < curve.voltages.size(); ++k) {
    drift = rho * drift + std::sqrt(1 - rho * rho) * unit(random);
    curve.currents[k] += 1e-3 * std::fabs(curve.currents[k]) * drift;
    curve.voltages[k] *= 1 + 5e-4 * unit(random);
  }
  return curve;
}

TEST(NoisyRecovery, ParametersComeBackAsCloseAsTheNoiseAllows) {
  const CellParameters truth{0.5, 0.01, 10, 50000, 1e-13, 1, 300};
  std::mt19937_64 random(20261216);
  std::vector<fit::MeasuredCurve> curves;
  double worstJph = 0, worstN = 0, worstRs = 0;
  for (int k = 0; k < 8; ++k) {
    curves.push_back(noisyCurve(truth, 100, random));
    const fit::FitResult r = fit::fitCurves({curves.back()}, truth.S, truth.T);
    worstJph = std::max(worstJph, relative(r.cell.Jph, truth.Jph));
    worstRs = std::max(worstRs, relative(r.cell.Rs, truth.Rs));
    worstN = std::max(worstN, relative(r.cell.n, truth.n));
    // The standard errors say how far off the estimate may be; the truth lies within a few.
    EXPECT_LE(std::fabs(r.cell.n - truth.n), 6 * r.standardErrors.n.value()) << k;
  }
  EXPECT_LT(worstJph, 3e-3);
  EXPECT_LT(worstRs, 0.1);
  EXPECT_LT(worstN, 0.05);
  // All eight together estimate better than the worst single curve.
  const fit::FitResult joint = fit::fitCurves(curves, truth.S, truth.T);
  EXPECT_EQ(joint.points, 800);
  EXPECT_LT(relative(joint.cell.n, truth.n), worstN);
  EXPECT_LT(relative(joint.cell.Rs, truth.Rs), worstRs);
}

TEST(NoisyRecovery, JphOfANoiseWanderingOverTheCurveIsLeftOpenOnOneCurveAndFoundOnMany) {
  // ρ = 0.98: the drift's level goes into Jph, and one curve cannot bound it; twenty curves'
  // own drifts pin it, and their joint fit gives Jph a ± that holds the truth.
  const CellParameters truth{0.5, 0.01, 10, 50000, 1e-13, 1, 300};
  std::mt19937_64 random(20261217);
  std::vector<fit::MeasuredCurve> curves;
  int open = 0;
  for (int k = 0; k < 20; ++k) {
    curves.push_back(noisyCurve(truth, 100, random, 0.98));
    const fit::FitResult r = fit::fitCurves({curves.back()}, truth.S, truth.T);
    if (r.status[fit::fitted::Jph] != fit::ParameterStatus::undetermined) continue;
    ++open;
    EXPECT_FALSE(r.standardErrors.Jph) << k;
    bool said = false;
    for (const std::string& w : r.warnings)
      said |= w.find("ノイズが曲線全体に") != std::string::npos;
    EXPECT_TRUE(said) << k;
  }
  EXPECT_GE(open, 15);
  const fit::FitResult joint = fit::fitCurves(curves, truth.S, truth.T);
  ASSERT_EQ(joint.status[fit::fitted::Jph], fit::ParameterStatus::ok);
  EXPECT_LE(std::fabs(joint.cell.Jph - truth.Jph), 3 * joint.standardErrors.Jph.value());
}

TEST(PublishedCurve, ReachesTheKnownLeastSquaresOptimum) {
  const fit::MeasuredCurve curve = fit::parseCurve(
      rtcFranceCurve, "rtc", {fit::CurrentUnit::ampere, fit::SignConvention::automatic});
  EXPECT_EQ(curve.sign, fit::SignConvention::generator);
  const fit::FitResult r = fit::fitCurves({curve}, 1, 306.15);
  EXPECT_NEAR(r.rmse, 7.730062689943e-4, 1e-9 * 7.73e-4);
  EXPECT_NEAR(r.cell.Jph, 0.7607880, 1e-7);
  EXPECT_NEAR(r.cell.Rs, 0.03654695, 1e-8);
  EXPECT_NEAR(r.cell.Rsh, 52.88979, 1e-4);
  EXPECT_NEAR(r.cell.Jo, 0.3106846e-6, 1e-12);
}

TEST(CellFit, RejectsWhatCannotBeFitted) {
  fit::MeasuredCurve four = exactCurve({0.5, 0.01, 10, 50000, 1e-13, 1, 300}, 4);
  four.name = "four.txt";
  // Many points, but only four distinct voltages.
  for (int k = 0; k < 3; ++k) {
    four.voltages.insert(four.voltages.end(), four.voltages.begin(), four.voltages.begin() + 4);
    four.currents.insert(four.currents.end(), four.currents.begin(), four.currents.begin() + 4);
  }
  EXPECT_THROW(fit::fitCurves({four}, 0.5, 300), fit::FitError);
  const fit::MeasuredCurve good = exactCurve({0.5, 0.01, 10, 50000, 1e-13, 1, 300}, 30);
  EXPECT_THROW(fit::fitCurves({good}, 0, 300), fit::FitError);
  EXPECT_THROW(fit::fitCurves({good}, 0.5, NAN), fit::FitError);
}

// Many points are first fitted on an even share of them; a share that would hold one voltage
// only (here every other point repeats the short-circuit point) must not be taken.
TEST(CellFit, PointsThatRepeatOneVoltageAtEveryOtherLine) {
  const CellParameters truth = cells[0].parameters;
  const fit::MeasuredCurve exact = exactCurve(truth, 50);  // 100 points, every other taken
  fit::MeasuredCurve curve = exact;
  curve.voltages.clear();
  curve.currents.clear();
  for (std::size_t k = 0; k < exact.voltages.size(); ++k) {
    curve.voltages.insert(curve.voltages.end(), {exact.voltages[0], exact.voltages[k]});
    curve.currents.insert(curve.currents.end(), {exact.currents[0], exact.currents[k]});
  }
  const fit::FitResult r = fit::fitCurves({curve}, truth.S, truth.T);
  EXPECT_LE(relative(r.cell.Rs, truth.Rs), 1e-9) << r.cell.Rs;
  EXPECT_LE(relative(r.cell.n, truth.n), 1e-9) << r.cell.n;
  EXPECT_LE(relative(r.cell.Jo, truth.Jo), 1e-9) << r.cell.Jo;
}

TEST(CellFit, SameInputSameBits) {
  const fit::MeasuredCurve curve = exactCurve({1, 0.03, 2, 300, 1e-8, 1.9, 320}, 50);
  const fit::FitResult first = fit::fitCurves({curve}, 1, 320);
  const fit::FitResult second = fit::fitCurves({curve}, 1, 320);
  EXPECT_EQ(first.cell.Rs, second.cell.Rs);
  EXPECT_EQ(first.cell.Jo, second.cell.Jo);
  EXPECT_EQ(first.rmse, second.rmse);
}

}  // namespace

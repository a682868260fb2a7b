#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "fit/measured_figures.h"
#include "model/figures.h"
#include "model/single_diode.h"

// The figures of the measured points themselves, against the exact figures of the cell the
// points come from.
namespace {

struct Points {
  std::vector<double> V, I;
};

Points curve(const model::CellParameters& cell, double low, double high, int count, double noise,
             std::mt19937_64& random) {
  const model::SingleDiode diode(cell);
  std::normal_distribution<double> unit(0, 1);
  Points points;
  for (int k = 0; k < count; ++k) {
    const double V = low + (high - low) * k / (count - 1);
    points.V.push_back(V);
    points.I.push_back(diode.current(V) + noise * unit(random));
  }
  return points;
}

TEST(MeasuredFigures, ComeCloseToTheExactFiguresAndTheirUncertaintiesCoverTheNoise) {
  const model::CellParameters cell{0.5, 0.01, 10, 50000, 1e-13, 1, 300};
  const model::CellFigures exact = model::exactFigures(cell);
  std::mt19937_64 random(6);
  const auto figuresOf = [&](double noise) {
    const Points p = curve(cell, -0.1, 0.7, 200, noise, random);
    const fit::MeasuredFigures m = fit::measuredFigures(p.V, p.I);
    EXPECT_TRUE(m.Isc && m.Voc && m.Pmax && m.Vmax && m.Imax && m.FF) << noise;
    return std::vector<fit::MeasuredValue>{*m.Isc, *m.Voc, *m.Pmax, *m.Vmax, *m.Imax, *m.FF};
  };
  const std::vector<double> truth{*exact.Isc,  *exact.Voc,  *exact.Pmax,
                                  *exact.Vmax, *exact.Imax, *exact.FF};
  // From exact points: a line and a quadratic over a few points are off by their curvature
  // only, a few 1e-4 at most.
  const std::vector<fit::MeasuredValue> fromExact = figuresOf(0);
  for (std::size_t k = 0; k < truth.size(); ++k) {
    EXPECT_NEAR(fromExact[k].value, truth[k], 2e-3 * std::fabs(truth[k])) << k;
  }
  // With noise of 0.1 % of Isc, each figure moves by no more than a few of its uncertainties.
  for (int trial = 0; trial < 5; ++trial) {
    const std::vector<fit::MeasuredValue> noisy = figuresOf(5e-6);
    for (std::size_t k = 0; k < truth.size(); ++k) {
      EXPECT_GT(noisy[k].uncertainty, 0) << k;
      EXPECT_LE(std::fabs(noisy[k].value - fromExact[k].value), 5 * noisy[k].uncertainty) << k;
    }
  }
}

TEST(MeasuredFigures, VocOfADenseCurveIsNotBentAway) {
  // 2000 exact points from −0.2 V to 0.8 V: the tenth of them nearest I = 0 spans some 50 mV
  // of a bending V(I), over which a line misses Voc by millivolts.
  const model::CellParameters cell{0.5, 0.01, 10, 50000, 1e-13, 1, 300};
  std::mt19937_64 random(9);
  const Points p = curve(cell, -0.2, 0.8, 2000, 0, random);
  const fit::MeasuredFigures m = fit::measuredFigures(p.V, p.I);
  ASSERT_TRUE(m.Voc);
  EXPECT_NEAR(m.Voc->value, *model::exactFigures(cell).Voc, 1e-5);
}

TEST(MeasuredFigures, ADarkCurveHasOnlyItsCurrentAtZero) {
  std::mt19937_64 random(7);
  const Points p = curve({1, 0, 1, 1e5, 1e-10, 1.5, 298.15}, -0.5, 0.75, 60, 0, random);
  const fit::MeasuredFigures m = fit::measuredFigures(p.V, p.I);
  ASSERT_TRUE(m.Isc);
  EXPECT_NEAR(m.Isc->value, 0, 1e-9);
  EXPECT_FALSE(m.Voc || m.Pmax || m.FF);
}

TEST(MeasuredFigures, PointsThatDoNotReachAnAxisLeaveItsFigureOut) {
  std::mt19937_64 random(8);
  // From 0.2 V to 0.5 V: neither V = 0 nor I = 0 is among the points.
  const Points p = curve({0.5, 0.01, 10, 50000, 1e-13, 1, 300}, 0.2, 0.5, 30, 0, random);
  const fit::MeasuredFigures m = fit::measuredFigures(p.V, p.I);
  EXPECT_FALSE(m.Isc || m.Voc || m.FF);
}

}  // namespace

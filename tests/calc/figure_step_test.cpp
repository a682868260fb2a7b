// The figure step's capture windows and CheckMaxPower's tie, bound by bound: a point on each
// bound, just inside it and just outside it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "calc/figures.h"
#include "support/fake_sink.h"

namespace {

using calc::capture::openCircuitCurrent;
using calc::capture::rocCurrent;
using calc::capture::rscFar;
using calc::capture::rscNear;
using calc::capture::shortCircuitVoltage;

// Moves one ulp from bound toward towards, into the window; for example, inwards(0, -1) gives
// -5e-324.
double inwards(double bound, double towards) { return std::nextafter(bound, towards); }
// Moves one ulp from bound away from awayFrom: a bound above awayFrom steps toward +infinity, any
// other toward −infinity, so outwards(Isc, 0) with Isc = −0.005 lands just below Isc.
double outwards(double bound, double awayFrom) {
  return std::nextafter(bound, bound > awayFrom ? INFINITY : -INFINITY);
}

/// What one figure step did with a point.
struct Captured {
  // One flag per capture window, each true when figureStep took the point into that window.
  bool voc, isc, power, rocNegative, rocPositive, rscLow, rscHigh;
};

Captured stepAt(double V, double I, double Isc) {
  calc::WorkingValues w;
  w.V = V;
  w.I = I;
  w.Isc = Isc;
  w.Voc = 123;  // a value no capture writes
  testing_support::FakeSink sink;
  calc::FigureSamples samples;
  calc::figureStep(w, sink, samples);
  return {w.Voc == V && !sink.box(calc::result_box::Voc).empty(),
          !sink.box(calc::result_box::Isc).empty(),
          !sink.box(calc::result_box::Pmax).empty(),
          samples.hasRoc1,
          samples.hasRoc2,
          samples.hasRsc1,
          samples.hasRsc2};
}

// what selects the single Captured flag that a row checks, so each row tests one window while the
// other coordinate sits at elsewhereV or elsewhereI.
struct Row {
  const char* name;
  double V, I;
  bool expected;
  bool Captured::*what;
};

// The short-circuit current the power quadrant compares with: the point must lie in
// Isc ≤ I ≤ 0.
constexpr double Isc = -0.005;
// A voltage and a current inside no window, for the coordinate a row does not test.
constexpr double elsewhereV = 0.3, elsewhereI = -0.003;

const Row rows[] = {
    {"vocOnUpperBound", elsewhereV, openCircuitCurrent, true, &Captured::voc},
    {"vocInsideUpperBound", elsewhereV, inwards(openCircuitCurrent, 0), true, &Captured::voc},
    {"vocOutsideUpperBound", elsewhereV, outwards(openCircuitCurrent, 0), false, &Captured::voc},
    {"vocOnLowerBound", elsewhereV, -openCircuitCurrent, true, &Captured::voc},
    {"vocInsideLowerBound", elsewhereV, inwards(-openCircuitCurrent, 0), true, &Captured::voc},
    {"vocOutsideLowerBound", elsewhereV, outwards(-openCircuitCurrent, 0), false, &Captured::voc},

    {"iscOnUpperBound", shortCircuitVoltage, elsewhereI, true, &Captured::isc},
    {"iscInsideUpperBound", inwards(shortCircuitVoltage, 0), elsewhereI, true, &Captured::isc},
    {"iscOutsideUpperBound", outwards(shortCircuitVoltage, 0), elsewhereI, false, &Captured::isc},
    {"iscOnLowerBound", -shortCircuitVoltage, elsewhereI, true, &Captured::isc},
    {"iscInsideLowerBound", inwards(-shortCircuitVoltage, 0), elsewhereI, true, &Captured::isc},
    {"iscOutsideLowerBound", outwards(-shortCircuitVoltage, 0), elsewhereI, false, &Captured::isc},

    {"powerAtZeroCurrent", elsewhereV, 0.0, true, &Captured::power},
    {"powerJustBelowZero", elsewhereV, inwards(0, -1), true, &Captured::power},
    {"powerJustAboveZero", elsewhereV, inwards(0, 1), false, &Captured::power},
    {"powerAtIsc", elsewhereV, Isc, true, &Captured::power},
    {"powerJustAboveIsc", elsewhereV, inwards(Isc, 0), true, &Captured::power},
    {"powerJustBelowIsc", elsewhereV, outwards(Isc, 0), false, &Captured::power},

    {"rocNegativeOnZero", elsewhereV, -0.0, false, &Captured::rocNegative},
    {"rocNegativeJustBelowZero", elsewhereV, inwards(0, -1), true, &Captured::rocNegative},
    {"rocNegativeOnOuterBound", elsewhereV, -rocCurrent, false, &Captured::rocNegative},
    {"rocNegativeInsideOuterBound", elsewhereV, inwards(-rocCurrent, 0), true,
     &Captured::rocNegative},
    {"rocPositiveOnZero", elsewhereV, 0.0, false, &Captured::rocPositive},
    {"rocPositiveJustAboveZero", elsewhereV, inwards(0, 1), true, &Captured::rocPositive},
    {"rocPositiveOnOuterBound", elsewhereV, rocCurrent, false, &Captured::rocPositive},
    {"rocPositiveInsideOuterBound", elsewhereV, inwards(rocCurrent, 0), true,
     &Captured::rocPositive},

    {"rscLowOnFarBound", -rscFar, elsewhereI, false, &Captured::rscLow},
    {"rscLowInsideFarBound", inwards(-rscFar, 0), elsewhereI, true, &Captured::rscLow},
    {"rscLowOnNearBound", -rscNear, elsewhereI, false, &Captured::rscLow},
    {"rscLowInsideNearBound", inwards(-rscNear, -1), elsewhereI, true, &Captured::rscLow},
    {"rscHighOnNearBound", rscNear, elsewhereI, false, &Captured::rscHigh},
    {"rscHighInsideNearBound", inwards(rscNear, 1), elsewhereI, true, &Captured::rscHigh},
    {"rscHighOnFarBound", rscFar, elsewhereI, false, &Captured::rscHigh},
    {"rscHighInsideFarBound", inwards(rscFar, 0), elsewhereI, true, &Captured::rscHigh},
};

class FigureStepBounds : public testing::TestWithParam<Row> {};

// Every row runs against the same Isc of −0.005, the lower edge that the power rows probe.
TEST_P(FigureStepBounds, CaptureExactlyInsideTheWindow) {
  const Row& row = GetParam();
  EXPECT_EQ(stepAt(row.V, row.I, Isc).*row.what, row.expected) << "V " << row.V << ", I " << row.I;
}

INSTANTIATE_TEST_SUITE_P(Windows, FigureStepBounds, testing::ValuesIn(rows),
                         [](const auto& info) { return std::string(info.param.name); });

// P is always |V·I| and Vp is always V; Pmax, Vmax and Imax change only when P is strictly greater
// than the old Pmax. With V = 0.5 and I = −0.004, P = 0.002: a Pmax one ulp lower is replaced, and
// an equal one is kept. With V = 0, a zero P ties the zero Pmax and is kept.
TEST(CheckMaxPower, OnlyAGreaterPowerReplacesTheMaximum) {
  const struct {
    double V, I, Pmax;
    bool replaces;
  } rows[] = {
      {0.5, -0.004, 0.002, false},                       // equal power: a tie keeps the old
      {0.5, -0.004, std::nextafter(0.002, 0.0), true},   // just above the maximum
      {0.5, -0.004, std::nextafter(0.002, 1.0), false},  // just below
      {0.0, -0.004, 0.0, false},                         // zero power right after run start
  };
  for (const auto& row : rows) {
    calc::WorkingValues w;
    w.V = row.V;
    w.I = row.I;
    w.Pmax = row.Pmax;
    // 7 matches no row's V or I, so Vmax and Imax equal the row's point only after a replacement.
    w.Vmax = w.Imax = 7;
    calc::CheckMaxPower(w);
    EXPECT_EQ(w.P, std::fabs(row.V * row.I));
    EXPECT_EQ(w.Vp, row.V);
    EXPECT_EQ(w.Vmax == row.V && w.Imax == row.I, row.replaces) << row.Pmax;
    EXPECT_EQ(w.Pmax, row.replaces ? w.P : row.Pmax);
  }
}

}  // namespace

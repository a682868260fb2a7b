#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "model/curve_samples.h"
#include "model/figures.h"
#include "model/model_error.h"
#include "model/single_diode.h"
#include "support/reference_model.h"
#include "support/shared_cells.h"

namespace {

using model::CellParameters;
using reference::Real;

constexpr double tolerance = 2e-15;  ///< relative error allowed against the 50-digit reference

/// |value − exact|/|exact|; 0 for an exact zero met exactly, infinite for one missed.
double relativeError(double value, const Real& exact) {
  if (exact == 0) return value == 0 ? 0 : INFINITY;
  return double(abs((Real(value) - exact) / exact));
}

struct Cell {
  const char* name;
  CellParameters parameters;
};

// S, Jph, Rs, Rsh, Jo, n, T
const Cell cells[] = {
    {"default", shared_cells::defaultCell},
    {"module72", shared_cells::module72},
    {"lowShunt", {0.5, 0.01, 10, 120, 1e-13, 1, 300}},
    {"highSeries", {0.5, 0.01, 150, 50000, 1e-13, 1, 300}},
    {"noSeries", {0.5, 0.01, 0, 50000, 1e-13, 1, 300}},
    {"noDiode", {0.5, 0.01, 10, 50000, 0, 1, 300}},
    {"hugeShunt", {0.5, 0.01, 10, 1e12, 1e-13, 1, 300}},
    {"almostNoShunt", {0.5, 0.01, 10, 1e300, 1e-13, 1, 300}},
    {"hotLeaky", {2, 0.03, 0.5, 800, 1e-7, 1.8, 380}},
    {"tinySaturation", {0.5, 0.01, 10, 50000, 1e-300, 1, 300}},
    {"largeRsExponentOverflow", {0.5, 0.01, 1e4, 1e7, 1e-13, 1, 300}},
    {"tinyCell", {1e-6, 0.04, 1e3, 1e9, 1e-12, 1.2, 77}},
    // Corners where the solutions once went wrong.
    {"photocurrentFarBelowSaturation", {0.5, 1e-30, 10, 5e4, 1e-3, 1, 300}},
    {"subnormalSaturation", {0.5, 0.01, 10, 5e4, 4.9e-324, 1, 300}},
    {"nearlySubnormalSaturation", {0.5, 0.01, 10, 5e4, 1e-320, 1, 300}},
    {"hugeShuntTinySaturation", {0.5, 1, 0, 1e15, 1e-310, 1, 300}},
    {"hugeShuntTinySeries", {0.5, 0.01, 1e-6, 1e15, 1e-30, 1, 300}},
};

class ExactModel : public testing::TestWithParam<Cell> {};

TEST_P(ExactModel, FiguresMatchTheReference) {
  const CellParameters& cell = GetParam().parameters;
  const model::CellFigures f = model::exactFigures(cell);
  const reference::Figures r = reference::figures(cell);
  for (const reference::FigurePair& row : reference::figurePairs(f, r)) {
    ASSERT_TRUE(row.value.has_value()) << row.name;
    EXPECT_LE(relativeError(*row.value, row.exact), tolerance)
        << row.name << " = " << *row.value << ", exact " << row.exact.str(20);
  }
}

TEST_P(ExactModel, CurvePointsMatchTheReference) {
  const CellParameters& cell = GetParam().parameters;
  const model::SingleDiode diode(cell);
  const reference::Terms terms(cell);
  const double Voc = *model::exactFigures(cell).Voc;
  // Evenly from a reverse bias to beyond open circuit, and the currents along the way.
  for (int k = -10; k <= 60; ++k) {
    const double V = Voc * k / 50;
    const Real exactI = reference::current(terms, V);
    if (exactI == 0) continue;
    const double I = diode.current(V);
    EXPECT_LE(relativeError(I, exactI), tolerance) << "I(" << V << ") = " << I;
    EXPECT_LE(relativeError(diode.voltage(I), reference::voltage(terms, I)), tolerance)
        << "V(" << I << ")";
  }
}

INSTANTIATE_TEST_SUITE_P(Cells, ExactModel, testing::ValuesIn(cells),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ExactModel, DefaultCellAgainstTheScan) {
  // The figures the START run approximates on its grid: 0.654 V, 12.864 Ω and 45000 Ω there.
  const model::CellFigures f = model::exactFigures({0.5, 0.01, 10, 50000, 1e-13, 1, 300});
  EXPECT_NEAR(*f.Voc, 0.65496, 1e-5);
  EXPECT_NEAR(*f.Roc, 15.185, 1e-3);
  EXPECT_NEAR(*f.Rsc, 50010, 0.5);
}

TEST(ExactModel, NoPowerQuadrantHasOnlyShortCircuitFigures) {
  for (double Jph : {0.0, -0.01}) {
    const model::CellFigures f = model::exactFigures({0.5, Jph, 10, 50000, 1e-13, 1, 300});
    EXPECT_TRUE(f.Isc && f.Rsc) << Jph;
    EXPECT_FALSE(f.Voc || f.Pmax || f.Vmax || f.Imax || f.FF || f.Eta || f.Roc) << Jph;
    EXPECT_TRUE(std::isfinite(*f.Isc) && std::isfinite(*f.Rsc));
  }
  // Dark, at 0 V, the current is exactly zero, not a rounding residue.
  EXPECT_EQ(*model::exactFigures({0.5, 0, 10, 50000, 1e-3, 2, 300}).Isc, 0);
}

TEST(ExactModel, DomainErrorsNameTheParameter) {
  const CellParameters good{0.5, 0.01, 10, 50000, 1e-13, 1, 300};
  const struct {
    double CellParameters::*member;
    double value;
    const char* named;
  } rows[] = {{&CellParameters::S, 0, "S"},        {&CellParameters::S, -1, "S"},
              {&CellParameters::Jph, NAN, "Jph"},  {&CellParameters::Rs, -1e-9, "Rs"},
              {&CellParameters::Rsh, 0, "Rsh"},    {&CellParameters::Rsh, INFINITY, "Rsh"},
              {&CellParameters::Jo, -1e-13, "Jo"}, {&CellParameters::n, 0, "n"},
              {&CellParameters::T, -300, "T"},     {&CellParameters::T, 1e-310, "n·k·T/q"}};
  for (const auto& row : rows) {
    CellParameters cell = good;
    cell.*row.member = row.value;
    try {
      model::exactFigures(cell);
      ADD_FAILURE() << row.named << " = " << row.value << " was accepted";
    } catch (const model::ModelError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(row.named, 0), 0u) << e.what();
    }
  }
}

TEST(ExactModel, FarCornersMatchTheReference) {
  // S, Jph, Rs, Rsh, Jo, n, T
  const struct {
    const char* name;
    CellParameters cell;
    double V, I;  ///< I(V) where V is finite, else V(I)
  } rows[] = {
      {"largeForwardVoltage", {0.5, 0.01, 10, 50000, 1e-13, 1, 300}, 1e17, NAN},
      {"smallThermalVoltage", {0.5, 0.01, 10, 50000, 1e-13, 1, 0.1}, 1e12, NAN},
      {"largeReverseVoltage", {0.5, 0.01, 10, 50000, 1e-13, 1, 300}, -1e17, NAN},
      {"tinySaturationLargeCurrent", {1, 0.01, 1e-3, 50000, 1e-310, 1, 300}, NAN, 8e4},
      {"tinySaturationForward", {1, 0.01, 0, 1e15, 1e-310, 1, 300}, NAN, 1e3},
      {"nearZeroVoltageHugeShunt", {0.5, 0.01, 1e-6, 1e15, 1e-30, 1, 300}, NAN, -0.005},
      {"nearZeroVoltageHugeShunt2", {0.5, 0.01, 1e-6, 1e15, 1e-30, 1, 300}, NAN, -0.0049999},
  };
  for (const auto& row : rows) {
    const model::SingleDiode diode(row.cell);
    const reference::Terms terms(row.cell);
    if (std::isfinite(row.V)) {
      EXPECT_LE(relativeError(diode.current(row.V), reference::current(terms, row.V)), tolerance)
          << row.name;
    } else {
      EXPECT_LE(relativeError(diode.voltage(row.I), reference::voltage(terms, row.I)), tolerance)
          << row.name;
    }
  }
}

TEST(ExactModel, FiguresAreRightOrAnErrorThatSaysWhy) {
  // A shunt of 5e-324 Ω: Imax ≈ −IL·Rsh/Rs lies 1e-325 below the terms it is the difference of.
  try {
    const model::CellFigures f = model::exactFigures({0.5, 0.01, 10, 5e-324, 1e-13, 1, 300});
    EXPECT_NEAR(*f.FF, 0.25, 1e-15);
  } catch (const model::ModelError& e) {
    EXPECT_NE(std::string(e.what()).find("桁落ち"), std::string::npos) << e.what();
  }
}

// Rsh far below Rs: Imax ≈ −IL·Rsh/Rs is the difference of terms Rs/Rsh times larger. Up to
// 1e13 the double-double exponential's 31 digits hold it; beyond, the maximum-power point is
// found again in binary128; either way every figure is within the claim.
TEST(ExactModel, FiguresWhereTheMaximumPowerTermsCancel) {
  for (const double ratio : {1e10, 1e12, 1e14, 1e15}) {
    const CellParameters cell{0.5, 0.01, 1e4, 1e4 / ratio, 1e-13, 1, 300};
    const model::CellFigures f = model::exactFigures(cell);
    const reference::Figures r = reference::figures(cell);
    for (const reference::FigurePair& row : reference::figurePairs(f, r)) {
      ASSERT_TRUE(row.value.has_value()) << row.name;
      EXPECT_LE(double(abs((Real(*row.value) - row.exact) / row.exact)), tolerance)
          << "Rs/Rsh " << ratio << ": " << row.name << " = " << *row.value << ", exact "
          << row.exact.str(20);
    }
  }
}

TEST(ExactModel, CurrentBeyondADoubleIsAnError) {
  const model::SingleDiode diode({0.5, 0.01, 0, 50000, 1e-13, 1, 300});
  EXPECT_THROW(diode.current(100), model::ModelError);  // Io·exp(3870) has no double
}

TEST(LambertW, OfExpAgreesWithTheDefinition) {
  for (double L : {-800.0, -5.0, 0.0, 1.0, 50.0, 699.0, 700.0, 1e3, 1e6, 1e300}) {
    const double w = model::lambertW0OfExp(L);
    // w·e^w = e^L, that is w + ln w = L; a relative error ε in w moves w + ln w by ε·(w + 1).
    if (L < 1) {
      EXPECT_NEAR(w * std::exp(w), std::exp(L), 1e-15 * std::exp(L)) << L;
    } else {
      EXPECT_NEAR(w + std::log(w), L, 1e-15 * (w + 1)) << L;
    }
  }
}

TEST(CurveSamples, EvenVoltagesBothEndsIncluded) {
  const model::CellParameters cell = shared_cells::defaultCell;
  const model::SingleDiode diode(cell);
  const model::CellFigures figures = model::exactFigures(cell);
  const model::VoltageSpan span = model::workingSpan(diode, figures);
  EXPECT_EQ(span.from, 0);
  EXPECT_EQ(span.to, *figures.Voc);
  for (int count : {2, 7, 50, 99}) {
    const std::vector<model::CurvePoint> points = model::sampleCurve(diode, span, count);
    ASSERT_EQ(points.size(), std::size_t(count));
    EXPECT_EQ(points.front().V, 0);
    EXPECT_EQ(points.front().I, *figures.Isc);
    EXPECT_EQ(points.back().V, *figures.Voc);  // the last voltage is the end itself
    EXPECT_LT(std::fabs(points.back().I), 1e-18);
    // Evenly spaced to the rounding of each voltage, each point on the exact curve.
    const double spacing = span.to / (count - 1);
    for (std::size_t k = 1; k < points.size(); ++k) {
      EXPECT_NEAR(points[k].V - points[k - 1].V, spacing, 4e-16 * span.to) << count << " " << k;
      EXPECT_EQ(points[k].I, diode.current(points[k].V));
    }
  }
}

TEST(CurveSamples, PointsBeyondADoubleAreLeftOut) {
  const model::SingleDiode diode({1, 0.01, 0, 1e5, 1e-12, 1, 300});
  // Up to 100 V the current is finite; far beyond, exp overflows the double.
  for (const auto& points :
       {model::sampleCurve(diode, {0, 1e4}, 101), model::drawingCurve(diode, {0, 1e4}, 101)}) {
    ASSERT_FALSE(points.empty());
    EXPECT_LT(points.size(), 101u);
    for (const model::CurvePoint& p : points) EXPECT_TRUE(std::isfinite(p.I));
  }
}

TEST(CurveSamples, DrawingCurveIsTheExactOneToWellBelowAPixel) {
  for (const model::CellParameters& cell :
       {model::CellParameters{0.5, 0.01, 10, 50000, 1e-13, 1, 300},
        model::CellParameters{243, 0.035, 0.3, 300, 1e-12, 72, 300},
        model::CellParameters{1, 0.03, 0.01, 1e12, 1e-12, 1.2, 300}}) {  // a huge Rsh
    const model::SingleDiode diode(cell);
    const model::VoltageSpan span = model::workingSpan(diode, model::exactFigures(cell));
    const auto exact = model::sampleCurve(diode, span, 50);
    const auto drawn = model::drawingCurve(diode, span, 50);
    ASSERT_EQ(drawn.size(), exact.size());
    const double scale = std::fabs(exact.front().I);  // |Isc|: the chart's height
    for (std::size_t k = 0; k < exact.size(); ++k) {
      EXPECT_EQ(drawn[k].V, exact[k].V);
      EXPECT_NEAR(drawn[k].I, exact[k].I, 1e-7 * scale);
    }
  }
}

TEST(CurveSamples, CellWithoutPowerQuadrantSpansAHundredfoldDiodeCurrent) {
  const model::CellParameters dark{1, 0, 0, 1e300, 1e-12, 1, 300};
  const model::SingleDiode diode(dark);
  const model::VoltageSpan span = model::workingSpan(diode, model::exactFigures(dark));
  EXPECT_NEAR(diode.current(span.to), 100e-12, 1e-21);
}

}  // namespace

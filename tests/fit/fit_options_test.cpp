#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "fit/cell_fit.h"
#include "fit/fit_error.h"
#include "support/reference_model.h"
#include "support/span_curve.h"

// Dark curves, held parameters, a voltage range, and what the fit says of each parameter.
namespace {

using model::CellParameters;
namespace fitted = fit::fitted;

double relative(double value, double truth) { return std::fabs(value - truth) / std::fabs(truth); }

struct DarkCase {
  const char* name;
  CellParameters cell;  // S, Jph (0), Rs, Rsh, Jo, n, T
  double low, high;     // the voltage span [V]
};

const DarkCase darkCases[] = {
    // The currents span 1e-9 … 1.8e-2 A, reverse and forward bias.
    {"cellBothBiases", {1, 0, 1, 1e5, 1e-10, 1.5, 298.15}, -0.5, 0.75},
    {"cellForwardOnly", {1, 0, 1, 1e5, 1e-10, 1.5, 298.15}, 0.05, 0.75},
    {"defaultCell", {0.5, 0, 10, 50000, 1e-13, 1, 300}, -0.3, 0.7},
    {"lowShunt", {0.5, 0, 10, 150, 1e-13, 1, 300}, -0.3, 0.7},
    {"module72", {243.36, 0, 0.35, 320, 2e-12, 73, 298.15}, -5, 50},
};

class DarkRecovery : public testing::TestWithParam<DarkCase> {};

TEST_P(DarkRecovery, GivesTheParametersBackWithJphOnItsBound) {
  const DarkCase& c = GetParam();
  const CellParameters& truth = c.cell;
  const fit::MeasuredCurve curve = spanCurve(truth, c.low, c.high, 60);
  const fit::FitResult r = fit::fitCurves({curve}, truth.S, truth.T);
  EXPECT_EQ(r.residual, fit::ResidualChoice::relative);
  // Jph on its bound 0, or within the rounding of the largest current from it.
  EXPECT_GE(r.cell.Jph, 0);
  EXPECT_LE(r.cell.Jph * truth.S, 1e-15 * std::fabs(curve.currents.back()));
  EXPECT_LE(relative(r.cell.Rs, truth.Rs), 1e-9) << r.cell.Rs;
  EXPECT_LE(relative(r.cell.Rsh, truth.Rsh), 1e-9) << r.cell.Rsh;
  EXPECT_LE(relative(r.cell.Jo, truth.Jo), 1e-9) << r.cell.Jo;
  EXPECT_LE(relative(r.cell.n, truth.n), 1e-9) << r.cell.n;
  EXPECT_NE(r.status[fitted::Jph], fit::ParameterStatus::ok);
  EXPECT_FALSE(r.standardErrors.Jph);
  for (int k : {fitted::Rs, fitted::Rsh, fitted::Jo, fitted::n}) {
    EXPECT_EQ(r.status[k], fit::ParameterStatus::ok) << fit::fittedParameterName(k);
  }
  EXPECT_TRUE(fit::converged(r.solverStatus));
  ASSERT_EQ(r.warnings.size(), 1u);  // only the residual chosen for the dark curve, not Jph
}

INSTANTIATE_TEST_SUITE_P(Cells, DarkRecovery, testing::ValuesIn(darkCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ResidualChoice, AutomaticIsAbsoluteForALitCurveAndEitherCanBeChosen) {
  const CellParameters truth{0.5, 0.01, 10, 50000, 1e-13, 1, 300};
  const fit::MeasuredCurve lit = spanCurve(truth, -0.1, 0.68, 80);
  EXPECT_EQ(fit::fitCurves({lit}, truth.S, truth.T).residual, fit::ResidualChoice::absolute);
  fit::FitOptions options;
  options.residual = fit::ResidualChoice::relative;
  const fit::FitResult relativeFit = fit::fitCurves({lit}, truth.S, truth.T, options);
  EXPECT_EQ(relativeFit.residual, fit::ResidualChoice::relative);
  EXPECT_LE(relative(relativeFit.cell.n, truth.n), 1e-9);
  EXPECT_TRUE(relativeFit.warnings.empty());
}

TEST(HeldParameters, StayAtTheirValuesAndTheOthersFitAroundThem) {
  const CellParameters truth{0.5, 0.01, 10, 50000, 1e-13, 1, 300};
  const fit::MeasuredCurve curve = spanCurve(truth, -0.1, 0.68, 80);
  fit::FitOptions options;
  options.held[fitted::n] = 1;
  options.held[fitted::Rsh] = 50000;
  const fit::FitResult r = fit::fitCurves({curve}, truth.S, truth.T, options);
  EXPECT_EQ(r.cell.n, 1);
  EXPECT_DOUBLE_EQ(r.cell.Rsh, 50000);
  EXPECT_LE(relative(r.cell.Rs, truth.Rs), 1e-9);
  EXPECT_LE(relative(r.cell.Jo, truth.Jo), 1e-9);
  EXPECT_EQ(r.status[fitted::n], fit::ParameterStatus::held);
  EXPECT_EQ(r.status[fitted::Rsh], fit::ParameterStatus::held);
  EXPECT_FALSE(r.standardErrors.n);
  EXPECT_EQ(r.held[fitted::n], 1);
  // Held at a wrong value, the others move to the best fit they can make.
  options.held[fitted::n] = 1.2;
  const fit::FitResult wrong = fit::fitCurves({curve}, truth.S, truth.T, options);
  EXPECT_EQ(wrong.cell.n, 1.2);
  EXPECT_GT(wrong.rmse, 1e3 * r.rmse);
}

TEST(HeldParameters, JphHeldAtZeroOnADarkCurve) {
  const CellParameters truth{1, 0, 1, 1e5, 1e-10, 1.5, 298.15};
  fit::FitOptions options;
  options.held[fitted::Jph] = 0;
  const fit::FitResult r =
      fit::fitCurves({spanCurve(truth, -0.5, 0.75, 40)}, truth.S, truth.T, options);
  EXPECT_EQ(r.cell.Jph, 0);
  EXPECT_EQ(r.status[fitted::Jph], fit::ParameterStatus::held);
  EXPECT_LE(relative(r.cell.n, truth.n), 1e-9);
}

TEST(HeldParameters, ValuesOutsideTheModelAreRefused) {
  const fit::MeasuredCurve curve = spanCurve({0.5, 0.01, 10, 50000, 1e-13, 1, 300}, 0, 0.6, 20);
  for (auto [parameter, value] : {std::pair{fitted::Jph, -1.0},
                                  {fitted::Rs, -1.0},
                                  {fitted::Rsh, 0.0},
                                  {fitted::Jo, 0.0},
                                  {fitted::n, NAN},
                                  {fitted::Rs, HUGE_VAL}}) {
    fit::FitOptions options;
    options.held[parameter] = value;
    EXPECT_THROW(fit::fitCurves({curve}, 0.5, 300, options), fit::FitError)
        << fit::fittedParameterName(parameter);
  }
}

TEST(VoltageRange, OnlyThePointsWithinAreFitted) {
  const CellParameters truth{0.5, 0.01, 10, 50000, 1e-13, 1, 300};
  fit::MeasuredCurve curve = spanCurve(truth, -0.1, 0.68, 79);
  // A wild point beyond the range would spoil the fit if it were taken.
  curve.voltages.push_back(0.9);
  curve.currents.push_back(1);
  fit::FitOptions options;
  options.range = fit::VoltageRange{-0.2, 0.7};
  const fit::FitResult r = fit::fitCurves({curve}, truth.S, truth.T, options);
  EXPECT_EQ(r.points, 79);
  EXPECT_DOUBLE_EQ(r.rangeUsed.low, -0.1);
  EXPECT_DOUBLE_EQ(r.rangeUsed.high, 0.68);
  EXPECT_LE(relative(r.cell.n, truth.n), 1e-9);
  options.range = fit::VoltageRange{0.69, 0.7};  // no points
  EXPECT_THROW(fit::fitCurves({curve}, truth.S, truth.T, options), fit::FitError);
  options.range = fit::VoltageRange{0.7, 0};  // upside down
  EXPECT_THROW(fit::fitCurves({curve}, truth.S, truth.T, options), fit::FitError);
}

TEST(ParameterStatus, AGoodCurvePinsEveryParameter) {
  const CellParameters truth{0.5, 0.01, 10, 50000, 1e-13, 1, 300};
  fit::MeasuredCurve curve = spanCurve(truth, -0.1, 0.68, 80);
  for (std::size_t k = 0; k < curve.currents.size(); ++k) {
    curve.currents[k] += 1e-6 * std::sin(double(k) * 2.1);  // a little noise
  }
  const fit::FitResult r = fit::fitCurves({curve}, truth.S, truth.T);
  for (int k = 0; k < fitted::count; ++k) {
    EXPECT_EQ(r.status[k], fit::ParameterStatus::ok) << fit::fittedParameterName(k);
  }
  EXPECT_TRUE(r.warnings.empty());
  ASSERT_TRUE(r.correlation);
  const auto& c = *r.correlation;
  for (int i = 0; i < fitted::count; ++i) {
    EXPECT_EQ(c[i][i], 1);
    for (int j = 0; j < fitted::count; ++j) {
      EXPECT_NEAR(c[i][j], c[j][i], 1e-12);
      EXPECT_LE(std::fabs(c[i][j]), 1 + 1e-12);
    }
  }
  // Jo and n move together: a larger n needs a larger Jo for the same Voc.
  EXPECT_GT(c[fitted::Jo][fitted::n], 0.9);
}

TEST(ParameterStatus, SixPointsOnAStraightLineCannotPinTheDiode) {
  fit::MeasuredCurve line;
  line.name = "line";
  for (int k = 0; k < 6; ++k) {
    line.voltages.push_back(0.1 * k);
    line.currents.push_back(-0.005 + 0.002 * 0.1 * k);
  }
  const fit::FitResult r = fit::fitCurves({line}, 1, 300);
  int pinned = 0;
  for (int k = 0; k < fitted::count; ++k) {
    pinned += r.status[k] == fit::ParameterStatus::ok;
    if (r.status[k] != fit::ParameterStatus::ok) {
      EXPECT_FALSE(r.standardErrors[k]) << fit::fittedParameterName(k);
    }
  }
  // A line has two numbers; at most two of the five can be ok.
  EXPECT_LE(pinned, 2);
  EXPECT_GE(r.warnings.size(), 3u);
}

// The same line nudged by a few ulps, shifted in voltage and of 5 to 8 points: its Jph, Rs and
// Rsh are two numbers for three, pinned only by the residuals' last bits, and some of these
// (6 points with the ulps pattern 3, or shifted by 1e-3 V) once gave all three ok.
TEST(ParameterStatus, NudgedLinesCannotPinTheDiode) {
  struct Case {
    int points;
    double shift;  ///< [V] added to every voltage
    int ulps;      ///< point k's current is nudged up by (ulps·(k + 1)) mod 5 ulps
  };
  const Case cases[] = {{6, 0, 1},    {6, 0, 2},    {6, 0, 3},    {6, 1e-9, 1}, {6, 1e-6, 2},
                        {6, 1e-3, 0}, {6, 0.05, 3}, {5, 0, 3},    {5, 1e-3, 1}, {7, 0, 2},
                        {7, 1e-6, 3}, {8, 0, 1},    {8, 1e-3, 2}, {8, 0.01, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.points) + " points, shift " + std::to_string(c.shift) +
                 ", ulps " + std::to_string(c.ulps));
    fit::MeasuredCurve line;
    line.name = "line";
    for (int k = 0; k < c.points; ++k) {
      double I = -0.005 + 0.002 * 0.1 * k;
      for (int u = 0; u < c.ulps * (k + 1) % 5; ++u) I = std::nextafter(I, 1.0);
      line.voltages.push_back(c.shift + 0.1 * k);
      line.currents.push_back(I);
    }
    const fit::FitResult r = fit::fitCurves({line}, 1, 300);
    int pinned = 0;
    for (int k = 0; k < fitted::count; ++k) pinned += r.status[k] == fit::ParameterStatus::ok;
    EXPECT_LE(pinned, 2);
  }
}

// The fitted parameters as the names, --hold and the standard errors know them: each row is
// the parameter table's, member and all.
TEST(FittedParameter, NamesUnitsMembersAndErrorsAgree) {
  struct Row {
    int parameter;
    const char* name;
    const char* unit;
    double CellParameters::*member;
    std::optional<double> fit::StandardErrors::*error;
  };
  const Row rows[] = {
      {fitted::Jph, "Jph", "A/cm²", &CellParameters::Jph, &fit::StandardErrors::Jph},
      {fitted::Rs, "Rs", "Ω", &CellParameters::Rs, &fit::StandardErrors::Rs},
      {fitted::Rsh, "Rsh", "Ω", &CellParameters::Rsh, &fit::StandardErrors::Rsh},
      {fitted::Jo, "Jo", "A/cm²", &CellParameters::Jo, &fit::StandardErrors::Jo},
      {fitted::n, "n", "", &CellParameters::n, &fit::StandardErrors::n},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_STREQ(fit::fittedParameterName(row.parameter), row.name);
    EXPECT_STREQ(fit::fittedParameter(row.parameter).unit, row.unit);
    EXPECT_EQ(fit::fittedParameter(row.parameter).value, row.member);
    EXPECT_EQ(fit::fittedParameterNamed(row.name), row.parameter);
    fit::StandardErrors errors;
    errors.*row.error = 0.25;
    for (int k = 0; k < fitted::count; ++k)
      EXPECT_EQ(errors[k], k == row.parameter ? std::optional(0.25) : std::nullopt) << k;
  }
  EXPECT_STREQ(fit::fittedParameterName(-1), "");
  EXPECT_STREQ(fit::fittedParameterName(fitted::count), "");
  EXPECT_EQ(fit::fittedParameterNames(), "Jph, Rs, Rsh, Jo, n");
}

TEST(FittedParameter, OtherTextsNameNone) {
  // S and T are given, not fitted; names are matched whole and by case.
  for (const char* text : {"", "S", "T", "jph", "JPH", "Rs ", " Rs", "Jph=0", "Voc"})
    EXPECT_FALSE(fit::fittedParameterNamed(text)) << '"' << text << '"';
}

}  // namespace

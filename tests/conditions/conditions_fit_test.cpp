#include "conditions/conditions_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "fit/fit_error.h"
#include "model/figures.h"
#include "model/single_diode.h"

namespace {

using model::CellParameters;

// S, Jph, Rs, Rsh, Jo, n, T at STC: a 60-cell module
const CellParameters module60{1, 9.0054, 0.2997, 500.86, 6.03e-11, 57.5, 298.15};
const model::DeSotoLaw law60{0.0045, 4};

/// The IEC 61853-1 matrix of the module: 100 to 1100 W/m², 15 to 75 °C, `points` each from 0 to
/// `reach`·Voc (1.01·Voc unless given); with `noise`, 0.05 % on each voltage and 0.1 % on each
/// current.
std::vector<conditions::CurveAtConditions> matrix(int points, std::mt19937_64* noise,
                                                  const conditions::ConditionsLaw& law = law60,
                                                  const CellParameters& reference = module60,
                                                  double reach = 1.01) {
  std::vector<conditions::CurveAtConditions> curves;
  std::normal_distribution<double> unit(0, 1);
  for (double G : {100.0, 200.0, 400.0, 600.0, 800.0, 1000.0, 1100.0}) {
    for (double T : {288.15, 298.15, 323.15, 348.15}) {
      const CellParameters cell = conditions::cellAtConditions(reference, law, {G, T});
      const model::SingleDiode diode(cell);
      const double Voc = *model::exactFigures(cell).Voc;
      fit::MeasuredCurve curve;
      curve.name = std::to_string(int(G)) + "@" + std::to_string(int(T));
      for (int k = 0; k < points; ++k) {
        double V = reach * Voc * k / (points - 1), I = diode.current(V);
        if (noise) {
          I *= 1 + 1e-3 * unit(*noise);
          V *= 1 + 5e-4 * unit(*noise);
        }
        curve.voltages.push_back(V);
        curve.currents.push_back(I);
      }
      curves.push_back({curve, {G, T}});
    }
  }
  return curves;
}

double relative(double value, double expected) {
  return std::fabs(value - expected) / std::fabs(expected);
}

// A matrix made from the law gives the reference parameters back.
TEST(ConditionsFit, ExactMatrixGivesTheParametersBack) {
  const auto result = conditions::fitAcrossConditions(matrix(40, nullptr), 1, law60);
  EXPECT_TRUE(result.converged);
  const CellParameters& p = result.reference;
  EXPECT_LE(relative(p.Jph, module60.Jph), 1e-9);
  EXPECT_LE(relative(p.Rs, module60.Rs), 1e-9);
  EXPECT_LE(relative(p.Rsh, module60.Rsh), 1e-9);
  EXPECT_LE(relative(p.Jo, module60.Jo), 1e-9);
  EXPECT_LE(relative(p.n, module60.n), 1e-9);
  EXPECT_EQ(p.T, 298.15);
  ASSERT_EQ(result.curves.size(), 28u);
  for (const auto& curve : result.curves) EXPECT_LE(curve.rmse, 1e-12);
}

// On a noisy matrix each curve's Pmax is predicted within the noise: the fitted device's exact
// Pmax at every condition within 1e-3 of the true one, and the standard errors cover the
// parameters' own errors.
TEST(ConditionsFit, NoisyMatrixPredictsEachPmax) {
  std::mt19937_64 noise(61853);
  const auto curves = matrix(60, &noise);
  const auto result = conditions::fitAcrossConditions(curves, 1, law60);
  EXPECT_TRUE(result.converged);
  for (const auto& c : curves) {
    const double truth = *model::exactFigures(model::deSotoCell(module60, law60, c.at)).Pmax;
    const double predicted =
        *model::exactFigures(model::deSotoCell(result.reference, law60, c.at)).Pmax;
    EXPECT_LE(relative(predicted, truth), 1e-3) << c.curve.name;
  }
  const auto& se = result.standardErrors;
  ASSERT_TRUE(se.Rs && se.Rsh && se.n);
  EXPECT_LE(std::fabs(result.reference.Rs - module60.Rs), 4 * *se.Rs);
  EXPECT_LE(std::fabs(result.reference.Rsh - module60.Rsh), 4 * *se.Rsh);
  EXPECT_LE(std::fabs(result.reference.n - module60.n), 4 * *se.n);
}

// The PVsyst law's module: the diode factor falling with T, the shunt exponential in G.
const model::PvsystLaw pvsyst60{0.0045, 60, -0.0003, 2500, 5.5};

struct LawCase {
  const char* name;
  conditions::ConditionsLaw law;
  bool fitAlphaSc;
};

const LawCase lawCases[] = {
    {"deSotoAlphaGiven", law60, false},
    {"deSotoAlphaFitted", law60, true},
    {"pvsystAlphaGiven", pvsyst60, false},
    {"pvsystAlphaFitted", pvsyst60, true},
};

class ConditionsFitLaw : public testing::TestWithParam<LawCase> {};

// A matrix made from each law with known parameters gives them back, αsc too when fitted; the
// αsc the fit starts from (that of the law given) is off by a fifth so that fitting it shows.
TEST_P(ConditionsFitLaw, ExactMatrixGivesTheParametersBack) {
  const LawCase& c = GetParam();
  conditions::ConditionsLaw given = c.law;
  if (c.fitAlphaSc) std::visit([](auto& l) { l.alphaSc *= 0.8; }, given);
  const auto result =
      conditions::fitAcrossConditions(matrix(40, nullptr, c.law), 1, given, c.fitAlphaSc);
  EXPECT_TRUE(result.converged);
  const CellParameters& p = result.reference;
  EXPECT_LE(relative(p.Jph, module60.Jph), 1e-9);
  EXPECT_LE(relative(p.Rs, module60.Rs), 1e-9);
  EXPECT_LE(relative(p.Rsh, module60.Rsh), 1e-9);
  EXPECT_LE(relative(p.Jo, module60.Jo), 1e-9);
  EXPECT_LE(relative(p.n, module60.n), 1e-9);
  EXPECT_LE(relative(result.alphaSc, 0.0045), 1e-9);
  EXPECT_EQ(result.alphaScFitted, c.fitAlphaSc);
  EXPECT_EQ(result.alphaScError.has_value(), c.fitAlphaSc);
  for (const auto& curve : result.curves) EXPECT_LE(curve.rmse, 1e-11);
  // exact curves pin every parameter: all ok, with their errors, and no warning
  for (int k = 0; k < fit::fitted::count; ++k)
    EXPECT_EQ(result.status[k], fit::ParameterStatus::ok) << fit::fittedParameterName(k);
  EXPECT_EQ(result.alphaScStatus.has_value(), c.fitAlphaSc);
  if (c.fitAlphaSc) {
    EXPECT_EQ(*result.alphaScStatus, fit::ParameterStatus::ok);
  }
  EXPECT_TRUE(result.warnings.empty());
}

INSTANTIATE_TEST_SUITE_P(Laws, ConditionsFitLaw, testing::ValuesIn(lawCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A fitted αsc on a noisy matrix lies within a few of its standard errors of the true one.
TEST(ConditionsFit, FittedAlphaScOnNoisyMatrixWithinItsError) {
  std::mt19937_64 noise(11);
  const auto result = conditions::fitAcrossConditions(matrix(60, &noise), 1,
                                                      conditions::ConditionsLaw(law60), true);
  ASSERT_TRUE(result.converged && result.alphaScError);
  EXPECT_LE(std::fabs(result.alphaSc - law60.alphaSc), 4 * *result.alphaScError);
  EXPECT_LT(*result.alphaScError, 0.1 * law60.alphaSc);
}

/// The matrix's curves at one irradiance only.
std::vector<conditions::CurveAtConditions> atIrradiance(
    double G, std::vector<conditions::CurveAtConditions> curves) {
  std::erase_if(curves, [G](const auto& c) { return c.at.G != G; });
  return curves;
}

/// The exact matrix of the module with Rs = 0, its voltages moved by −0.05 Ω·I: the curves of
/// a negative series resistance, which the model's Rs ≥ 0 cannot reach.
std::vector<conditions::CurveAtConditions> beyondRsBound() {
  CellParameters noSeries = module60;
  noSeries.Rs = 0;
  auto curves = matrix(40, nullptr, law60, noSeries);
  for (auto& c : curves) {
    for (std::size_t k = 0; k < c.curve.voltages.size(); ++k)
      c.curve.voltages[k] -= 0.05 * c.curve.currents[k];
  }
  return curves;
}

using Status = fit::ParameterStatus;
constexpr Status ok = Status::ok, atBound = Status::atBound, undetermined = Status::undetermined;

struct StatusCase {
  const char* name;
  std::vector<conditions::CurveAtConditions> (*curves)();
  bool fitAlphaSc;
  fit::PerParameter<Status> status;  ///< Jph, Rs, Rsh, Jo, n
  std::optional<Status> alphaSc;
};

/// The noisy matrix, the same noise for every case that asks.
std::vector<conditions::CurveAtConditions> noisyMatrix() {
  std::mt19937_64 noise(2024);
  return matrix(60, &noise);
}

const StatusCase statusCases[] = {
    // the whole noisy matrix pins every parameter, αsc too
    {"noisyMatrix", noisyMatrix, true, {ok, ok, ok, ok, ok}, ok},
    // at one irradiance the law still ties each curve to the reference, whose parameters the
    // temperatures then pin; αsc from their Isc
    {"oneIrradiance",
     [] { return atIrradiance(800, noisyMatrix()); },
     true,
     {ok, ok, ok, ok, ok},
     ok},
    // points that stop at 0.4·Voc, short of the knee: Jo is lost in the noise (its decade)
    {"shortOfTheKnee",
     [] {
       std::mt19937_64 noise(7);
       return matrix(60, &noise, law60, module60, 0.4);
     },
     false, {ok, ok, ok, undetermined, ok}, {}},
    // Rs's optimum lies below 0, and the shunt, squaring the curves further, goes to its own
    // bound (1/Rsh = 0): both on their bounds, without an error
    {"beyondTheSeriesBound", beyondRsBound, false, {ok, atBound, atBound, ok, ok}, {}},
};

class ConditionsFitStatus : public testing::TestWithParam<StatusCase> {};

// Each parameter's status by the cell fit's rule: an error only for those ok, a warning for
// each that is not, and their correlation with 1 on the diagonal and 0 for those not ok.
TEST_P(ConditionsFitStatus, FollowsTheCellFitsRule) {
  const StatusCase& c = GetParam();
  const auto result = conditions::fitAcrossConditions(
      c.curves(), 1, conditions::ConditionsLaw(law60), c.fitAlphaSc);
  ASSERT_TRUE(result.converged);
  std::size_t notOk = 0;
  std::vector<Status> all(c.status.begin(), c.status.end());
  if (c.alphaSc) all.push_back(*c.alphaSc);
  for (int k = 0; k < fit::fitted::count; ++k) {
    EXPECT_EQ(result.status[k], c.status[k]) << fit::fittedParameterName(k);
    EXPECT_EQ(fit::errorOf(result.standardErrors, k).has_value(), c.status[k] == ok)
        << fit::fittedParameterName(k);
  }
  EXPECT_EQ(result.alphaScStatus, c.alphaSc);
  EXPECT_EQ(result.alphaScError.has_value(), c.alphaSc == ok);
  for (Status s : all) notOk += s != ok;
  EXPECT_EQ(result.warnings.size(), notOk);
  ASSERT_EQ(result.correlation.size(), all.size());
  for (std::size_t a = 0; a < all.size(); ++a) {
    EXPECT_EQ(result.correlation[a][a], 1);
    for (std::size_t b = 0; b < all.size(); ++b) {
      if (a == b) continue;
      if (all[a] != ok || all[b] != ok) {
        EXPECT_EQ(result.correlation[a][b], 0);
      }
      EXPECT_LE(std::fabs(result.correlation[a][b]), 1);
      EXPECT_NEAR(result.correlation[a][b], result.correlation[b][a], 1e-12);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ConditionsFitStatus, testing::ValuesIn(statusCases),
                         [](const auto& info) { return std::string(info.param.name); });

// αsc cannot be fitted from curves all at one temperature.
TEST(ConditionsFit, FittedAlphaScNeedsTwoTemperatures) {
  auto curves = matrix(40, nullptr);
  std::erase_if(curves, [](const auto& c) { return c.at.T != 298.15; });
  EXPECT_THROW(conditions::fitAcrossConditions(curves, 1, conditions::ConditionsLaw(law60), true),
               fit::FitError);
}

}  // namespace

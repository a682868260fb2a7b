#include "conditions/procedure_coefficients.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "conditions/conditions_error.h"
#include "model/figures.h"
#include "model/single_diode.h"

namespace {

using model::CellParameters;
using model::OperatingConditions;

const CellParameters module60{1, 9.0054, 0.2997, 500.86, 6.03e-11, 57.5, 298.15};
const model::DeSotoLaw law60{0.0045, 4};

conditions::CurveAtConditions curveAt(OperatingConditions at) {
  const CellParameters cell = model::deSotoCell(module60, law60, at);
  const model::SingleDiode diode(cell);
  const double Voc = *model::exactFigures(cell).Voc;
  fit::MeasuredCurve curve{std::to_string(int(at.G)) + "@" + std::to_string(int(at.T)), {}, {}};
  for (int k = 0; k < 400; ++k) {
    const double V = 1.01 * Voc * k / 399;
    curve.voltages.push_back(V);
    curve.currents.push_back(diode.current(V));
  }
  return {curve, at};
}

std::vector<conditions::CurveAtConditions> matrix(const std::vector<double>& irradiances,
                                                  const std::vector<double>& temperatures) {
  std::vector<conditions::CurveAtConditions> set;
  for (double G : irradiances) {
    for (double T : temperatures) set.push_back(curveAt({G, T}));
  }
  return set;
}

// From a matrix made from the law, α and β are the device's own slopes of Isc and Voc in T at
// 1000 W/m² (the law's curves are nearly straight over 15–75 °C), a is its slope of Voc in
// ln G over Voc; Rs comes out near the device's, which a wrong sign in the procedures would
// push to a limit of its interval.
TEST(ProcedureCoefficients, FromAMatrixMadeFromTheLaw) {
  const auto set = matrix({200, 600, 1000}, {288.15, 298.15, 323.15, 348.15});
  const conditions::ProcedureCoefficients c = conditions::determineProcedureCoefficients(set);
  auto figures = [](OperatingConditions at) {
    return model::exactFigures(model::deSotoCell(module60, law60, at));
  };
  const auto cold = figures({1000, 288.15}), hot = figures({1000, 348.15});
  const double alpha = (*hot.Isc - *cold.Isc) / -60, beta = (*hot.Voc - *cold.Voc) / 60;
  EXPECT_NEAR(c.one.alpha, alpha, 0.02 * std::fabs(alpha));
  EXPECT_NEAR(c.one.beta, beta, 0.02 * std::fabs(beta));
  const auto stc = figures({1000, 298.15}), dim = figures({200, 298.15});
  const double a = (*stc.Voc - *dim.Voc) / std::log(5.0) / *stc.Voc;
  EXPECT_NEAR(c.two.a, a, 0.05 * a);
  EXPECT_NEAR(c.two.alphaRelative, c.one.alpha / -*stc.Isc, 1e-3 * c.two.alphaRelative);
  EXPECT_GT(c.one.Rs, 0.3 * module60.Rs);
  EXPECT_LT(c.one.Rs, 3 * module60.Rs);
}

// A set made by procedure 4 itself from one STC curve, with α = 4 mA/K and Rs = 0.35 Ω, gives
// them back: translated back with the true Rs, each curve at 25 °C lands on the STC curve. The
// module's shunt is high so that the made curves' Isc, read from their points at V = 0, is the
// STC curve's moved by the procedure (a sloped curve would bend α by its slope times the
// voltage shift).
TEST(ProcedureCoefficients, ProcedureFourFromASetItMade) {
  const CellParameters flat{1, 9.0054, 0.2997, 1e7, 6.03e-11, 57.5, 298.15};
  const model::SingleDiode diode(flat);
  const double Voc = *model::exactFigures(flat).Voc, Isc = -diode.current(0);
  conditions::CurvePoints atStc;
  for (int k = 0; k < 400; ++k) {
    const double V = -0.3 * Voc + 1.4 * Voc * k / 399;  // across V = 0 after every shift
    atStc.voltages.push_back(V);
    atStc.currents.push_back(diode.current(V));
  }
  const conditions::ProcedureFourCoefficients made{0.004, 0.35, 60, 1.232};
  std::vector<conditions::CurveAtConditions> set;
  for (double G : {200.0, 500.0, 800.0, 1000.0}) {
    for (double T : {288.15, 298.15, 323.15}) {
      const auto points = conditions::translateByProcedureFour(
          atStc, Isc, made, {model::referenceIrradiance, model::standardTemperature}, {G, T});
      set.push_back({{"made", points.voltages, points.currents}, {G, T}});
    }
  }
  const conditions::ProcedureCoefficients c = conditions::determineProcedureCoefficients(set);
  EXPECT_NEAR(c.four.alpha, made.alpha, 1e-4 * made.alpha);
  EXPECT_NEAR(c.four.Rs, made.Rs, 1e-4 * made.Rs);
}

// A set without two temperatures at one irradiance, or two irradiances at one temperature,
// cannot give the coefficients.
TEST(ProcedureCoefficients, NeedBothDirections) {
  EXPECT_THROW(conditions::determineProcedureCoefficients(matrix({200, 1000}, {298.15})),
               conditions::ConditionsError);
  EXPECT_THROW(conditions::determineProcedureCoefficients(matrix({1000}, {288.15, 318.15})),
               conditions::ConditionsError);
  // diagonal: every curve at its own G and T
  std::vector<conditions::CurveAtConditions> diagonal{curveAt({200, 288.15}),
                                                      curveAt({1000, 318.15})};
  EXPECT_THROW(conditions::determineProcedureCoefficients(diagonal), conditions::ConditionsError);
}

}  // namespace

// A seeded sweep over decades of every parameter, of the voltage and of the current: the exact
// model against the 50-digit bisection reference, each answer right to its stated accuracy or an
// error that is true.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>

#include "model/figures.h"
#include "model/model_error.h"
#include "model/single_diode.h"
#include "support/reference_model.h"

namespace {

using model::CellParameters;
using reference::Real;

constexpr double tolerance = 2e-15;          ///< relative, as the model's header states
constexpr double cancellationFloor = 1e-31;  ///< share of the cancelling terms, as stated

/// 10^u, u uniform in [low, high].
double decades(std::mt19937_64& random, double low, double high) {
  return std::pow(10.0, std::uniform_real_distribution<double>(low, high)(random));
}

CellParameters randomCell(std::mt19937_64& random) {
  std::uniform_int_distribution<int> choice(0, 9);
  CellParameters c;
  c.S = decades(random, -4, 4);
  c.Jph = choice(random) == 0 ? 0 : decades(random, -30, 1) * (choice(random) == 0 ? -1 : 1);
  c.Rs = choice(random) == 0 ? 0 : decades(random, -6, 4);
  c.Rsh = decades(random, -2, 15);
  c.Jo = choice(random) == 0 ? 0 : decades(random, -320, -3);
  c.n = decades(random, -0.3, 2);
  c.T = decades(random, 0, 3);
  return c;
}

std::string describe(const CellParameters& c) {
  std::ostringstream out;
  out.precision(17);
  out << c.S << ' ' << c.Jph << ' ' << c.Rs << ' ' << c.Rsh << ' ' << c.Jo << ' ' << c.n << ' '
      << c.T;
  return out.str();
}

/// Whether `value` is the reference's `exact` to the model's claim: within `tolerance`
/// relative, or within the floor of the terms that cancel in it at junction voltage Vd.
bool withinClaim(double value, const Real& exact, const reference::Terms& t, const Real& Vd,
                 const Real& I) {
  const Real error = abs(Real(value) - exact);
  if (error <= tolerance * abs(exact)) return true;
  const Real terms = abs(t.IL) + abs(t.Io * boost::multiprecision::expm1(Vd / t.a)) +
                     abs(Vd / t.Rsh) + abs(Vd) + t.Rs * abs(I);
  return error <= cancellationFloor * terms;
}

TEST(ExactModelSweep, CurrentsAndVoltagesOverDecades) {
  std::mt19937_64 random(2026);
  int compared = 0;
  for (int cellNumber = 0; cellNumber < 200; ++cellNumber) {
    const CellParameters cell = randomCell(random);
    SCOPED_TRACE(describe(cell));
    const model::SingleDiode diode(cell);
    const reference::Terms terms(cell);
    for (int k = 0; k < 4; ++k) try {
        const double V = decades(random, -6, 3) * (k % 2 ? -1 : 1);
        SCOPED_TRACE(V);
        const Real exactI = reference::current(terms, V);
        if (abs(exactI) > Real(1e300)) {
          EXPECT_THROW(diode.current(V), model::ModelError) << describe(cell) << " V=" << V;
          continue;
        }
        const double I = diode.current(V);
        EXPECT_TRUE(withinClaim(I, exactI, terms, V - terms.Rs * exactI, exactI))
            << describe(cell) << ": I(" << V << ") = " << I << ", exact " << exactI.str(20);
        const double current = decades(random, -30, 2) * (k % 2 ? -1 : 1);
        const Real exactV = reference::voltage(terms, current);
        if (abs(exactV) > Real(1e300)) continue;
        const double voltage = diode.voltage(current);
        EXPECT_TRUE(withinClaim(voltage, exactV, terms, exactV - terms.Rs * current, current))
            << describe(cell) << ": V(" << current << ") = " << voltage << ", exact "
            << exactV.str(20);
        ++compared;
      } catch (const std::runtime_error& e) {
        ADD_FAILURE() << describe(cell) << ": " << e.what();
      }
  }
  EXPECT_GT(compared, 300);  // the sweep is not emptied by its skips
}

TEST(ExactModelSweep, FiguresOverDecades) {
  std::mt19937_64 random(1919);
  for (int cellNumber = 0; cellNumber < 100; ++cellNumber) {
    CellParameters cell = randomCell(random);
    cell.Jph = std::fabs(cell.Jph) + 1e-30;  // a power quadrant
    model::CellFigures f;
    try {
      f = model::exactFigures(cell);
    } catch (const model::ModelError& e) {
      // Only the stated limit: a maximum-power current lost to cancellation.
      EXPECT_NE(std::string(e.what()).find("桁落ち"), std::string::npos)
          << describe(cell) << ": " << e.what();
      continue;
    }
    const reference::Figures r = reference::figures(cell);
    for (const reference::FigurePair& row : reference::figurePairs(f, r)) {
      ASSERT_TRUE(row.value.has_value()) << row.name;
      EXPECT_LE(double(abs((Real(*row.value) - row.exact) / row.exact)), tolerance)
          << describe(cell) << ": " << row.name << " = " << *row.value << ", exact "
          << row.exact.str(20);
    }
  }
}

}  // namespace

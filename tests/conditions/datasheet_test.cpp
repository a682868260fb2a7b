#include "conditions/datasheet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "datasheet_reference.h"
#include "model/figures.h"
#include "model/operating_conditions.h"

namespace {

using conditions::CecParameters;
using conditions::Datasheet;
using conditions::DatasheetLaw;

double relative(double value, double expected) {
  return std::fabs(value - expected) / std::fabs(expected);
}

struct KnownModule {
  const char* name;
  CecParameters parameters;  // a_ref, IL_ref, Io_ref, Rs, Rsh_ref, Adjust
  double cells, alphaSc;     // αsc: the photocurrent's for the De Soto law
};

const KnownModule knownModules[] = {
    {"mono60", {1.4774, 9.0054, 6.03e-11, 0.2997, 500.86, 4.2}, 60, 0.0045},
    {"multi54LowShunt", {1.3929, 8.2271, 4.43e-10, 0.3349, 160.7, 11.5}, 54, 0.0032},
    {"mono72HighShunt", {1.8346, 9.4035, 7.39e-11, 0.3212, 8716, -3}, 72, 0.0047},
    {"cdTe154", {3.2545, 1.9876, 3.47e-12, 4.834, 1266.7, 20}, 154, 0.0008},
    {"amorphous86", {3.8707, 1.2580, 3.59e-11, 15.95, 330.3, -7.5}, 86, 0.0011},
    {"cell36Small", {0.9, 3.1, 2e-10, 0.12, 95, 8}, 36, 0.0018},
    {"halfCut144", {3.6, 13.9, 4e-11, 0.21, 1900, 2}, 144, 0.0062},
};

class RoundTrip : public testing::TestWithParam<KnownModule> {};

// A datasheet made from known parameters gives them back.
TEST_P(RoundTrip, GivesTheParametersBack) {
  const KnownModule& m = GetParam();
  for (DatasheetLaw law : {DatasheetLaw::cec, DatasheetLaw::deSoto}) {
    CecParameters known = m.parameters;
    if (law == DatasheetLaw::deSoto) known.adjust = 0;
    const Datasheet datasheet = reference::datasheetOf(known, m.cells, m.alphaSc, law);
    const conditions::DatasheetSolution solution = conditions::solveDatasheet(datasheet, law);
    ASSERT_TRUE(solution.parameters) << solution.error;
    const CecParameters& p = *solution.parameters;
    EXPECT_LE(relative(p.aRef, known.aRef), 1e-9);
    EXPECT_LE(relative(p.ILRef, known.ILRef), 1e-9);
    EXPECT_LE(relative(p.IoRef, known.IoRef), 1e-9);
    EXPECT_LE(relative(p.Rs, known.Rs), 1e-9);
    EXPECT_LE(relative(p.RshRef, known.RshRef), 1e-9);
    if (law == DatasheetLaw::cec) {
      EXPECT_LE(relative(p.adjust, known.adjust), 1e-9);
    } else {
      EXPECT_EQ(p.adjust, 0);
    }
    EXPECT_LE(solution.conditionsMet, conditions::conditionsTolerance);
    EXPECT_EQ(solution.conditionsMet, conditions::datasheetResiduals(datasheet, p, law));
  }
}

INSTANTIATE_TEST_SUITE_P(Datasheets, RoundTrip, testing::ValuesIn(knownModules),
                         [](const auto& info) { return std::string(info.param.name); });

struct RealisticDatasheet {
  const char* name;
  Datasheet datasheet;  // Isc, Voc, Imp, Vmp, αsc, βVoc, Ns
};

// Datasheets of the kinds on the market, their coefficients from the usual %/K figures.
const RealisticDatasheet realisticDatasheets[] = {
    {"monoPerc60", {9.0, 38.0, 8.5, 31.0, 0.0045, -0.12, 60}},
    {"multi54", {8.21, 32.9, 7.61, 26.3, 0.00318, -0.123, 54}},
    {"mono72", {9.4, 46.9, 8.9, 38.5, 0.0047, -0.15, 72}},
    {"multi36", {5.1, 22.1, 4.7, 17.8, 0.0031, -0.08, 36}},
    {"heterojunction96", {6.07, 70.9, 5.7, 58.0, 0.0016, -0.168, 96}},
    {"halfCut144", {13.9, 49.6, 13.1, 41.5, 0.0067, -0.134, 144}},
    {"cdTe", {1.98, 88.0, 1.83, 69.4, 0.00079, -0.25, 154}},
    {"cigs", {7.6, 31.7, 6.9, 25.4, 0.0008, -0.1, 48}},
    {"amorphousSilicon", {1.2, 93.0, 0.95, 67.0, 0.00108, -0.33, 86}},
    // low shunt: the curve sags well before Vmp
    {"lowShuntMulti60", {8.9, 37.0, 7.9, 28.5, 0.0053, -0.13, 60}},
    {"negativeAlpha", {9.0, 38.0, 8.5, 31.0, -0.0009, -0.12, 60}},
};

class Realistic : public testing::TestWithParam<RealisticDatasheet> {};

// Each realistic datasheet is solved, and the program's exact model and laws confirm the
// solution: the figures at STC, and the temperature coefficients by differences of the law.
TEST_P(Realistic, IsSolvedAndTheModelAgrees) {
  const Datasheet& d = GetParam().datasheet;
  for (DatasheetLaw law : {DatasheetLaw::cec, DatasheetLaw::deSoto}) {
    const conditions::DatasheetSolution solution = conditions::solveDatasheet(d, law);
    ASSERT_TRUE(solution.parameters) << solution.error;
    EXPECT_TRUE(solution.error.empty());
    EXPECT_LE(solution.conditionsMet, conditions::conditionsTolerance);
    const CecParameters& p = *solution.parameters;
    EXPECT_GT(p.Rs, 0);
    EXPECT_GT(p.RshRef, 0);

    const model::CellParameters cell = conditions::referenceCell(p);
    const model::CellFigures f = model::exactFigures(cell);
    EXPECT_LE(relative(-*f.Isc, d.Isc), 1e-12);
    EXPECT_LE(relative(*f.Voc, d.Voc), 1e-12);
    EXPECT_LE(relative(*f.Vmax, d.Vmp), 1e-9);  // Vmax is flat in the power: ~1e-15 → 1e-9
    EXPECT_LE(relative(-*f.Imax, d.Imp), 1e-9);

    const double h = 0.01;  // K: a central difference's error near 1e-7 of the slope
    const model::DeSotoLaw laws = conditions::referenceLaw(d, p);
    const auto up = model::exactFigures(model::deSotoCell(cell, laws, {1000, cell.T + h}));
    const auto down = model::exactFigures(model::deSotoCell(cell, laws, {1000, cell.T - h}));
    EXPECT_LE(relative((*up.Voc - *down.Voc) / (2 * h), d.betaVoc), 1e-6);
    if (law == DatasheetLaw::cec) {
      EXPECT_LE(relative(-(*up.Isc - *down.Isc) / (2 * h), d.alphaSc), 1e-6);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Datasheets, Realistic, testing::ValuesIn(realisticDatasheets),
                         [](const auto& info) { return std::string(info.param.name); });

struct InfeasibleDatasheet {
  const char* name;
  Datasheet datasheet;
  DatasheetLaw law;
  const char* verdictStart;  // the verdict names the failing condition first
};

const double nan = std::nan("");

const InfeasibleDatasheet infeasibleDatasheets[] = {
    // fill factor 0.96: no Rs ≥ 0 lets the knee be that sharp
    {"fillFactorTooHigh", {9.0, 38.0, 8.9, 37.0, 0.0045, -0.12, 60}, DatasheetLaw::cec, "Rs が負"},
    {"betaTooSteep", {9.0, 38.0, 8.5, 31.0, 0.0045, -0.6, 60}, DatasheetLaw::deSoto, "Rs が負"},
    {"shuntWouldBeNegative",
     {9.0, 38.0, 8.5, 31.0, 0.0045, -0.3, 60},
     DatasheetLaw::cec,
     "Rsh_ref が負"},
    {"betaZero", {9.0, 38.0, 8.5, 31.0, 0.0045, 0, 60}, DatasheetLaw::cec, "beta_voc は 0 でない"},
    {"impAboveIsc",
     {9.0, 38.0, 9.1, 31.0, 0.0045, -0.12, 60},
     DatasheetLaw::cec,
     "Imp は Isc より"},
    {"vmpAtVoc", {9.0, 38.0, 8.5, 38.0, 0.0045, -0.12, 60}, DatasheetLaw::cec, "Vmp は Voc より"},
    {"noCells", {9.0, 38.0, 8.5, 31.0, 0.0045, -0.12, 0}, DatasheetLaw::cec, "Ns は正の"},
    {"iscNotANumber",
     {nan, 38.0, 8.5, 31.0, 0.0045, -0.12, 60},
     DatasheetLaw::deSoto,
     "Isc は正の"},
    {"alphaZeroLeavesAdjustOpen",
     {9.0, 38.0, 8.5, 31.0, 0, -0.12, 60},
     DatasheetLaw::cec,
     "alpha_sc が 0 では"},
    // βVoc within 1e-9 V/K of 0: a solution exists, but the last bits of the parameters move
    // dVoc/dT by more than 1e-12 of it, and the check refuses it
    {"betaAlmostZero",
     {9.0, 38.0, 8.5, 31.0, 0.0045, -1e-9, 60},
     DatasheetLaw::cec,
     "解が条件を 1e-12 まで満たしません"},
};

class Infeasible : public testing::TestWithParam<InfeasibleDatasheet> {};

TEST_P(Infeasible, GetsAVerdictAndNoNumbers) {
  const InfeasibleDatasheet& c = GetParam();
  const conditions::DatasheetSolution solution = conditions::solveDatasheet(c.datasheet, c.law);
  EXPECT_FALSE(solution.parameters);
  EXPECT_EQ(solution.error.rfind(c.verdictStart, 0), 0u) << solution.error;
}

INSTANTIATE_TEST_SUITE_P(Datasheets, Infeasible, testing::ValuesIn(infeasibleDatasheets),
                         [](const auto& info) { return std::string(info.param.name); });

// αsc = 0 is a datasheet the De Soto law solves (the photocurrent then does not change with T).
TEST(Datasheet, DeSotoSolvesAZeroAlpha) {
  const Datasheet d{9.0, 38.0, 8.5, 31.0, 0, -0.12, 60};
  const auto solution = conditions::solveDatasheet(d, DatasheetLaw::deSoto);
  ASSERT_TRUE(solution.parameters) << solution.error;
  EXPECT_LE(solution.conditionsMet, conditions::conditionsTolerance);
}

}  // namespace

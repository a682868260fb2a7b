#include "model/operating_conditions.h"

#include <gtest/gtest.h>

#include <boost/multiprecision/cpp_bin_float.hpp>
#include <limits>
#include <string>

#include "model/model_error.h"

namespace {

using model::CellParameters;
using model::OperatingConditions;
using Real = boost::multiprecision::cpp_bin_float_50;

constexpr double tolerance = 2e-15;  ///< relative error allowed against the 50-digit laws

double relativeError(double value, const Real& exact) {
  if (exact == 0) return value == 0 ? 0 : 1;
  return double(abs((Real(value) - exact) / exact));
}

const Real kOverQ = Real(model::boltzmannConstant) / model::elementaryCharge;

/// The De Soto law in 50 digits, written from its equations.
void deSotoReference(const CellParameters& ref, const model::DeSotoLaw& law, OperatingConditions at,
                     Real& IL, Real& Io, Real& Rsh) {
  const Real dT = Real(at.T) - ref.T;
  IL = Real(at.G) / 1000 *
       (Real(ref.Jph) * ref.S + Real(law.alphaSc) * (1 - Real(law.adjust) / 100) * dT);
  const Real Eg = Real(law.EgRef) * (1 + Real(law.dEgdT) * dT);
  Io = Real(ref.Jo) * ref.S * pow(Real(at.T) / ref.T, 3) *
       exp(Real(law.EgRef) / (kOverQ * ref.T) - Eg / (kOverQ * at.T));
  Rsh = Real(ref.Rsh) * 1000 / at.G;
}

/// The PVsyst law in 50 digits.
void pvsystReference(const CellParameters& ref, const model::PvsystLaw& law, OperatingConditions at,
                     Real& IL, Real& Io, Real& Rsh, Real& n) {
  const Real dT = Real(at.T) - ref.T;
  const Real gamma = Real(ref.n) / law.cells + Real(law.muGamma) * dT;
  n = gamma * law.cells;
  IL = Real(at.G) / 1000 * (Real(ref.Jph) * ref.S + Real(law.alphaSc) * dT);
  Io = Real(ref.Jo) * ref.S * pow(Real(at.T) / ref.T, 3) *
       exp(Real(law.EgRef) / (kOverQ * gamma) * (1 / Real(ref.T) - 1 / Real(at.T)));
  const Real e = exp(-Real(law.RshExp));
  Real base = (Real(ref.Rsh) - Real(law.RshZero) * e) / (1 - e);
  if (base < 0) base = 0;
  Rsh = base + (Real(law.RshZero) - base) * exp(-Real(law.RshExp) * at.G / 1000);
}

// S, Jph, Rs, Rsh, Jo, n, T (the reference temperature)
const CellParameters module60{1, 9.12, 0.31, 420, 8.5e-11, 66.3, 298.15};
const CellParameters cell1cm2{1, 0.0365, 0.4, 5e4, 2e-12, 1.3, 298.15};
const CellParameters cellHalfArea{0.5, 0.01, 10, 50000, 1e-13, 1, 300};

struct LawCase {
  const char* name;
  CellParameters reference;
  double alphaSc, adjust;
  OperatingConditions at;
};

const LawCase deSotoCases[] = {
    {"stc", module60, 0.0045, 0, {1000, 298.15}},
    {"lowLightCold", module60, 0.0045, 0, {100, 288.15}},
    {"highLightHot", module60, 0.0045, 0, {1100, 348.15}},
    {"cecAdjust", module60, 0.0045, 12.5, {800, 318.15}},
    {"cecNegativeAdjust", module60, 0.0045, -30, {200, 338.15}},
    {"cell", cell1cm2, 1.8e-5, 0, {600, 273.15}},
    {"halfCm2At300K", cellHalfArea, 3e-6, 4, {950, 330}},
};

class DeSoto : public testing::TestWithParam<LawCase> {};

TEST_P(DeSoto, MatchesTheLawIn50Digits) {
  const LawCase& c = GetParam();
  const model::DeSotoLaw law{c.alphaSc, c.adjust};
  const CellParameters cell = model::deSotoCell(c.reference, law, c.at);
  Real IL, Io, Rsh;
  deSotoReference(c.reference, law, c.at, IL, Io, Rsh);
  EXPECT_LE(relativeError(cell.Jph * cell.S, IL), tolerance);
  EXPECT_LE(relativeError(cell.Jo * cell.S, Io), tolerance);
  EXPECT_LE(relativeError(cell.Rsh, Rsh), tolerance);
  EXPECT_EQ(cell.n, c.reference.n);  // a ∝ T: the ideality factor stays
  EXPECT_EQ(cell.Rs, c.reference.Rs);
  EXPECT_EQ(cell.S, c.reference.S);
  EXPECT_EQ(cell.T, c.at.T);
}

INSTANTIATE_TEST_SUITE_P(Laws, DeSoto, testing::ValuesIn(deSotoCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct PvsystCase {
  const char* name;
  CellParameters reference;
  model::PvsystLaw law;
  OperatingConditions at;
};

const PvsystCase pvsystCases[] = {
    {"stc", module60, {0.0045, 60, -0.0003, 2000, 5.5}, {1000, 298.15}},
    {"lowLight", module60, {0.0045, 60, -0.0003, 2000, 5.5}, {100, 298.15}},
    {"hot", module60, {0.0045, 60, -0.0003, 2000, 5.5}, {1100, 348.15}},
    // Rsh_0·exp(−Rsh_exp) above Rsh_ref: the base is held at 0
    {"baseHeldAtZero", module60, {0.0045, 60, 0.0002, 1e6, 2}, {400, 308.15}},
    {"cell", cell1cm2, {1.8e-5, 1, 0, 2e5, 5.5}, {700, 283.15}},
};

class Pvsyst : public testing::TestWithParam<PvsystCase> {};

TEST_P(Pvsyst, MatchesTheLawIn50Digits) {
  const PvsystCase& c = GetParam();
  const CellParameters cell = model::pvsystCell(c.reference, c.law, c.at);
  Real IL, Io, Rsh, n;
  pvsystReference(c.reference, c.law, c.at, IL, Io, Rsh, n);
  EXPECT_LE(relativeError(cell.Jph * cell.S, IL), tolerance);
  EXPECT_LE(relativeError(cell.Jo * cell.S, Io), tolerance);
  EXPECT_LE(relativeError(cell.Rsh, Rsh), tolerance);
  EXPECT_LE(relativeError(cell.n, n), tolerance);
  EXPECT_EQ(cell.Rs, c.reference.Rs);
  EXPECT_EQ(cell.T, c.at.T);
}

INSTANTIATE_TEST_SUITE_P(Laws, Pvsyst, testing::ValuesIn(pvsystCases),
                         [](const auto& info) { return std::string(info.param.name); });

bool sameCell(const CellParameters& a, const CellParameters& b) {
  return a.S == b.S && a.Jph == b.Jph && a.Rs == b.Rs && a.Rsh == b.Rsh && a.Jo == b.Jo &&
         a.n == b.n && a.T == b.T;
}

// At its reference conditions a device is its reference cell, bit for bit, by either law (by
// PVsyst's while Rsh_0·exp(−Rsh_exp) ≤ Rsh_ref, as "baseHeldAtZero" is not).
TEST(OperatingConditions, ReferenceConditionsGiveTheReferenceCell) {
  for (const CellParameters& ref : {module60, cell1cm2, cellHalfArea}) {
    EXPECT_TRUE(sameCell(model::deSotoCell(ref, {0.004, 7}, {1000, ref.T}), ref));
    EXPECT_TRUE(
        sameCell(model::pvsystCell(ref, {0.004, 1, 1e-4, 4 * ref.Rsh}, {1000, ref.T}), ref));
  }
}

struct DomainCase {
  const char* name;
  bool pvsyst;
  CellParameters reference;
  double alphaSc;
  OperatingConditions at;
  const char* message;
};

const double nan = std::numeric_limits<double>::quiet_NaN();

const DomainCase domainCases[] = {
    {"zeroIrradiance",
     false,
     module60,
     0.004,
     {0, 298.15},
     "G は正の有限の数でなければなりません (0)"},
    {"negativeTemperature",
     false,
     module60,
     0.004,
     {1000, -3},
     "T は正の有限の数でなければなりません (-3)"},
    {"alphaNotANumber",
     false,
     module60,
     nan,
     {1000, 300},
     "alpha_sc は有限の数でなければなりません (nan)"},
    {"referenceOutsideItsDomain",
     false,
     {1, 9, -0.1, 420, 1e-10, 66, 298.15},
     0.004,
     {1000, 300},
     "Rs は 0 以上の有限の数でなければなりません (-0.1)"},
    {"pvsystInfiniteIrradiance",
     true,
     module60,
     0.004,
     {std::numeric_limits<double>::infinity(), 300},
     "G は正の有限の数でなければなりません (inf)"},
    // so hot that Io leaves the range of a double
    {"saturationOverflows", false, module60, 0.004, {1000, 1e300}, "Jo が double の範囲を超えます"},
};

class LawDomain : public testing::TestWithParam<DomainCase> {};

TEST_P(LawDomain, NamesTheParameter) {
  const DomainCase& c = GetParam();
  try {
    if (c.pvsyst) {
      model::pvsystCell(c.reference, {c.alphaSc, 60, 0, 2000}, c.at);
    } else {
      model::deSotoCell(c.reference, {c.alphaSc}, c.at);
    }
    FAIL() << "no error";
  } catch (const model::ModelError& error) {
    EXPECT_STREQ(error.what(), c.message);
  }
}

INSTANTIATE_TEST_SUITE_P(Laws, LawDomain, testing::ValuesIn(domainCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The PVsyst law's own coefficients, and a diode factor that the temperature drives to zero.
TEST(OperatingConditions, PvsystCoefficientsOutsideTheirDomain) {
  const struct {
    model::PvsystLaw law;
    OperatingConditions at;
    const char* message;
  } cases[] = {
      {{0.004, 0, 0, 2000}, {1000, 300}, "Ns は正の有限の数でなければなりません (0)"},
      {{0.004, 60, 0, -5}, {1000, 300}, "R_sh_0 は正の有限の数でなければなりません (-5)"},
      {{0.004, 60, 0, 2000, 0}, {1000, 300}, "R_sh_exp は正の有限の数でなければなりません (0)"},
      // γ_ref = 1.105, μγ = −0.01: γ ≤ 0 beyond 110.5 K above the reference
      {{0.004, 60, -0.01, 2000}, {1000, 420}, nullptr},
  };
  for (const auto& c : cases) {
    try {
      model::pvsystCell(module60, c.law, c.at);
      ADD_FAILURE() << "no error";
    } catch (const model::ModelError& error) {
      const std::string text = error.what();
      if (c.message) {
        EXPECT_EQ(text, c.message);
      } else {
        EXPECT_EQ(text.rfind("n は正の有限の数でなければなりません", 0), 0u) << text;
      }
    }
  }
}

}  // namespace

namespace {

// The inverse law takes a device at any conditions back to its reference cell: forward again,
// the cell comes back within two ulps; from the reference conditions it is the identity.
TEST(OperatingConditions, InverseDeSotoLawGoesBackToTheReference) {
  for (const LawCase& c : deSotoCases) {
    const model::DeSotoLaw law{c.alphaSc, c.adjust};
    const CellParameters at = model::deSotoCell(c.reference, law, c.at);
    const CellParameters back = model::deSotoReferenceCell(at, law, c.at, c.reference.T);
    EXPECT_NEAR(back.Jph, c.reference.Jph, 4e-16 * c.reference.Jph) << c.name;
    EXPECT_NEAR(back.Jo, c.reference.Jo, 4e-16 * c.reference.Jo) << c.name;
    EXPECT_NEAR(back.Rsh, c.reference.Rsh, 4e-16 * c.reference.Rsh) << c.name;
    EXPECT_EQ(back.n, c.reference.n);
    EXPECT_EQ(back.T, c.reference.T);
  }
  EXPECT_TRUE(sameCell(model::deSotoReferenceCell(module60, {0.004, 3}, {1000, 298.15}), module60));
  EXPECT_THROW(model::deSotoReferenceCell(module60, {0.004}, {800, 300}), model::ModelError);
}

}  // namespace

namespace {

// The PVsyst law's inverse takes a device at any conditions of the IEC 61853-1 matrix back to
// its reference cell, and a cell at those conditions back to itself through the reference.
TEST(OperatingConditions, InversePvsystLawGoesBackToTheReference) {
  const model::PvsystLaw laws[] = {{0.0045, 60, -0.0003, 2000, 5.5}, {0.0045, 60, 0.0002, 600, 3}};
  for (const model::PvsystLaw& law : laws) {
    for (double G : {100.0, 200.0, 400.0, 600.0, 800.0, 1000.0, 1100.0}) {
      for (double T : {288.15, 298.15, 323.15, 348.15}) {
        const CellParameters at = model::pvsystCell(module60, law, {G, T});
        const CellParameters back = model::pvsystReferenceCell(at, law, {G, T});
        for (auto [value, expected] : {std::pair{back.Jph, module60.Jph}, {back.Jo, module60.Jo},
                                       {back.Rsh, module60.Rsh}, {back.n, module60.n}}) {
          EXPECT_NEAR(value, expected, 1e-12 * expected) << G << " W/m2, " << T << " K";
        }
        EXPECT_EQ(back.Rs, module60.Rs);
        EXPECT_EQ(back.T, 298.15);
        const CellParameters again = model::pvsystCell(back, law, {G, T});
        for (auto [value, expected] : {std::pair{again.Jph, at.Jph}, {again.Jo, at.Jo},
                                       {again.Rsh, at.Rsh}, {again.n, at.n}}) {
          EXPECT_NEAR(value, expected, 1e-12 * expected) << G << " W/m2, " << T << " K";
        }
      }
    }
  }
  const model::PvsystLaw law = laws[0];
  EXPECT_TRUE(sameCell(model::pvsystReferenceCell(module60, law, {1000, 298.15}), module60));
  EXPECT_THROW(model::pvsystReferenceCell(module60, law, {800, 300}), model::ModelError);
}

// The inverse's domain: a shunt the law cannot give at that irradiance, a diode factor that is
// not positive at the reference, and the law's own coefficients; each error names it.
TEST(OperatingConditions, InversePvsystLawNamesWhatIsOutsideItsDomain) {
  CellParameters hot = module60;
  hot.T = 418.15;
  const struct {
    CellParameters measured;
    model::PvsystLaw law;
    OperatingConditions at;
    const char* starts;
  } cases[] = {
      // Rsh_0·exp(−5.5·0.1) = 1154 Ω at 100 W/m², above the measured 500.86 Ω
      {module60, {0.0045, 60, 0, 2000, 5.5}, {100, 298.15}, "Rsh "},
      // γ = 0.958 at 418.15 K, μγ = 0.01: γ_ref = 0.958 − 1.2
      {hot, {0.0045, 60, 0.01, 2000, 5.5}, {1000, 418.15}, "n "},
      {module60, {0.0045, 0, 0, 2000, 5.5}, {1000, 298.15}, "Ns "},
      {module60, {0.0045, 60, 0, 2000, -1}, {1000, 298.15}, "R_sh_exp "},
      {module60, {0.0045, 60, 0, 2000, 5.5}, {-5, 298.15}, "G "},
  };
  for (const auto& c : cases) {
    try {
      model::pvsystReferenceCell(c.measured, c.law, c.at);
      ADD_FAILURE() << "no error for " << c.starts;
    } catch (const model::ModelError& error) {
      EXPECT_EQ(std::string(error.what()).rfind(c.starts, 0), 0u) << error.what();
    }
  }
}

}  // namespace

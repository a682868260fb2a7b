#include "datasheet.h"

#include <algorithm>
#include <boost/math/tools/roots.hpp>
#include <cmath>
#include <cstdint>
#include <limits>

#include "calc/number_text.h"
#include "datasheet_equations.h"

namespace conditions {
namespace {

using equations::Extended;
using equations::reduce;

/// The diode factors a cell may have, n_cell = a_ref/(Ns·k'·T_ref), scanned for a sign change of
/// the βVoc residual: from well below an ideal diode to far beyond amorphous silicon's.
constexpr double lowestCellFactor = 0.2;
constexpr double highestCellFactor = 12;
constexpr int scannedFactors = 16;

/// Iterations allowed to each bracketed root search (TOMS 748 converges in about ten).
constexpr std::uintmax_t maxBracketIterations = 100;
/// The double searches end with brackets of about 1e-9 relative: the extended refinement's
/// first step takes that to its last bits.
const boost::math::tools::eps_tolerance<double> searchTolerance(30);

std::string quoted(double value) { return calc::formatShortest(value); }

/// The first datasheet value outside its domain, as a verdict; empty when all are in it.
std::string checkInputs(const Datasheet& d, DatasheetLaw law) {
  const struct {
    const char* name;
    double value;
  } positives[] = {{"Isc", d.Isc}, {"Voc", d.Voc}, {"Imp", d.Imp}, {"Vmp", d.Vmp}, {"Ns", d.cells}};
  for (const auto& p : positives) {
    if (!std::isfinite(p.value) || !(p.value > 0)) {
      return std::string(p.name) + " は正の有限の数でなければなりません (" + quoted(p.value) + ")";
    }
  }
  if (!std::isfinite(d.alphaSc)) return "alpha_sc は有限の数でなければなりません";
  if (!std::isfinite(d.betaVoc) || d.betaVoc == 0) {
    return "beta_voc は 0 でない有限の数でなければなりません (" + quoted(d.betaVoc) + ")";
  }
  if (law == DatasheetLaw::cec && d.alphaSc == 0) {
    return "alpha_sc が 0 では Adjust が定まりません (--law desoto なら解けます)";
  }
  if (!(d.Imp < d.Isc)) return "Imp は Isc より小さくなければなりません";
  if (!(d.Vmp < d.Voc)) return "Vmp は Voc より小さくなければなりません";
  return {};
}

/// The series resistance at which the maximum-power point's junction voltage reaches Voc: every
/// solution has Rs below it.
double seriesResistanceLimit(const Datasheet& d) { return (d.Voc - d.Vmp) / d.Imp; }

/// Rs where dP/dV = 0 at the maximum-power point, for a given a. The residual falls with Rs
/// (a larger Rs needs a steeper diode at Vdm), from positive at the bracket's low end to large
/// and negative where Vdm nears Voc. The bracket extends below 0 so that a datasheet that needs
/// a negative Rs is told as such. Empty when the root lies below the bracket.
std::optional<double> seriesResistanceAt(const Datasheet& d, DatasheetLaw law, double a) {
  const double high = seriesResistanceLimit(d) * (1 - 1e-9);
  const double low = -seriesResistanceLimit(d);
  auto residual = [&](double Rs) { return reduce<double>(d, law, a, Rs).powerResidual; };
  const double atLow = residual(low), atHigh = residual(high);
  if (!(atLow > 0) || !(atHigh < 0)) return std::nullopt;
  std::uintmax_t iterations = maxBracketIterations;
  const auto bracket = boost::math::tools::toms748_solve(residual, low, high, atLow, atHigh,
                                                         searchTolerance, iterations);
  return bracket.first + (bracket.second - bracket.first) / 2;
}

/// The two unknowns the search finds.
struct Unknowns {
  double a, Rs;
};

/// The βVoc residual along the curve of a where dP/dV = 0 holds; NaN where no Rs does.
/// `largestRs`, when given, keeps the largest such Rs seen.
double betaResidualAt(const Datasheet& d, DatasheetLaw law, double a, double* largestRs = nullptr) {
  const std::optional<double> Rs = seriesResistanceAt(d, law, a);
  if (!Rs) return std::nan("");
  if (largestRs) *largestRs = std::max(*largestRs, *Rs);
  return reduce<double>(d, law, a, *Rs).betaResidual;
}

/// Newton steps on both residuals in extended precision, from the double search's solution, with
/// a central-difference Jacobian: with h = 1e-6 of the unknown its error (h² from the
/// difference, ε/h from rounding) is about 1e-12, so that one step takes a start within 1e-15
/// to the extended precision's last bits, and a second confirms it.
Unknowns refine(const Datasheet& d, DatasheetLaw law, Unknowns start) {
  constexpr Extended relativeStep = 1e-6;
  const Extended settled = 16 * std::numeric_limits<Extended>::epsilon();
  Extended a = start.a, Rs = start.Rs;
  const Extended RsScale = seriesResistanceLimit(d);
  for (int step = 0; step < 3; ++step) {
    const auto at = reduce<Extended>(d, law, a, Rs);
    const Extended ha = a * relativeStep, hr = RsScale * relativeStep;
    const auto aUp = reduce<Extended>(d, law, a + ha, Rs),
               aDown = reduce<Extended>(d, law, a - ha, Rs);
    const auto rUp = reduce<Extended>(d, law, a, Rs + hr),
               rDown = reduce<Extended>(d, law, a, Rs - hr);
    const Extended j11 = (aUp.powerResidual - aDown.powerResidual) / (2 * ha);
    const Extended j12 = (rUp.powerResidual - rDown.powerResidual) / (2 * hr);
    const Extended j21 = (aUp.betaResidual - aDown.betaResidual) / (2 * ha);
    const Extended j22 = (rUp.betaResidual - rDown.betaResidual) / (2 * hr);
    const Extended determinant = j11 * j22 - j12 * j21;
    if (!(determinant != 0)) break;
    const Extended da = (at.powerResidual * j22 - j12 * at.betaResidual) / determinant;
    const Extended dr = (j11 * at.betaResidual - j21 * at.powerResidual) / determinant;
    a -= da;
    Rs -= dr;
    if (std::fabs(da) <= settled * a && std::fabs(dr) <= settled * RsScale) break;
  }
  const Unknowns refined{static_cast<double>(a), static_cast<double>(Rs)};
  // a step that left the domain (an exponential's overflow) keeps the search's own solution
  return std::isfinite(refined.a) && std::isfinite(refined.Rs) ? refined : start;
}

/// The parameters at a solution of the reduced conditions, each rounded once from extended
/// precision.
CecParameters parametersAt(const Datasheet& d, DatasheetLaw law, Unknowns x) {
  const auto r = reduce<Extended>(d, law, Extended(x.a), Extended(x.Rs));
  CecParameters p;
  p.aRef = x.a;
  p.Rs = x.Rs;
  p.IoRef = static_cast<double>(r.Io);
  p.ILRef = static_cast<double>(r.IL);
  p.RshRef = static_cast<double>(1 / r.Gsh);
  p.adjust = law == DatasheetLaw::cec
                 ? static_cast<double>(100 * (1 - r.photocurrentSlope / d.alphaSc))
                 : 0;
  return p;
}

const char* const noPowerPoint =
    "dP/dV = 0 を満たす Rs がありません: Vmp·Imp が Voc·Isc に近すぎます";
const char* const negativeSeries =
    "Rs が負になります: dP/dV = 0 と beta_voc を Rs ≥ 0 で満たせません (Vmp·Imp が Voc·Isc に"
    "近すぎるか、beta_voc が負に大きすぎます)";

/// The verdict for a solution of the conditions that is not physical; empty when it is.
std::string checkPhysical(const CecParameters& p) {
  if (p.Rs < 0) return negativeSeries;
  if (!(p.RshRef > 0) || !std::isfinite(p.RshRef)) {
    return "Rsh_ref が負になります: 三点と beta_voc を正の Rsh_ref で満たせません (beta_voc が"
           "負に大きすぎます)";
  }
  if (!(p.IoRef > 0) || !std::isfinite(p.IoRef)) return "Io_ref が正の double になりません";
  if (!(p.ILRef > 0) || !std::isfinite(p.ILRef)) return "IL_ref が正の double になりません";
  return {};
}

DatasheetSolution failed(std::string verdict) { return {std::nullopt, 0, std::move(verdict)}; }

/// The search and its answer, for datasheets whose values lie in their domain.
DatasheetSolution solveChecked(const Datasheet& d, DatasheetLaw law) {
  // The βVoc residual falls as a grows. Walk the scanned factors from n_cell = 1 towards the
  // sign change, then bracket the root between the two factors around it.
  const double cellA = d.cells * equations::cellThermalVoltage();
  const double ratio = std::pow(highestCellFactor / lowestCellFactor, 1.0 / (scannedFactors - 1));
  auto aOf = [&](int k) { return cellA * lowestCellFactor * std::pow(ratio, k); };
  double largestRs = -std::numeric_limits<double>::infinity();
  auto residualOf = [&](int k) { return betaResidualAt(d, law, aOf(k), &largestRs); };
  int k = static_cast<int>(std::lround(std::log(1 / lowestCellFactor) / std::log(ratio)));
  double residual = residualOf(k);
  while (std::isnan(residual) && k > 0) residual = residualOf(--k);
  if (std::isnan(residual)) {
    return failed(noPowerPoint);
  }
  int low = k, high = k;
  double atLow = residual, atHigh = residual;
  if (residual > 0) {
    while (atHigh > 0 && high + 1 < scannedFactors) atHigh = residualOf(++high);
  } else {
    while (atLow <= 0 && low > 0) atLow = residualOf(--low);
  }
  if (!(atLow > 0 && atHigh <= 0)) {
    if (largestRs < 0) return failed(negativeSeries);
    return failed("beta_voc を満たす a_ref がありません (セル当たりの理想因子 0.2〜12): beta_voc " +
                  quoted(d.betaVoc) + " V/K");
  }
  std::uintmax_t iterations = maxBracketIterations;
  const auto bracket = boost::math::tools::toms748_solve(
      [&](double a) { return betaResidualAt(d, law, a); }, aOf(low), aOf(high), atLow, atHigh,
      searchTolerance, iterations);
  const double a = bracket.first + (bracket.second - bracket.first) / 2;
  const std::optional<double> Rs = seriesResistanceAt(d, law, a);
  if (!Rs) return failed(noPowerPoint);
  const CecParameters p = parametersAt(d, law, refine(d, law, {a, *Rs}));
  if (std::string problem = checkPhysical(p); !problem.empty()) return failed(problem);
  const double worst = datasheetResiduals(d, p, law);
  if (!(worst <= conditionsTolerance)) {
    return failed("解が条件を 1e-12 まで満たしません (相対残差 " + quoted(worst) + ")");
  }
  return {p, worst, {}};
}

}  // namespace

DatasheetSolution solveDatasheet(const Datasheet& d, DatasheetLaw law) {
  if (std::string problem = checkInputs(d, law); !problem.empty()) return failed(problem);
  try {
    return solveChecked(d, law);
  } catch (const std::exception&) {
    // TOMS 748 refuses a bracket whose residuals turn NaN inside it (no Rs for some a)
    return failed("a_ref と Rs の探索が収束しません");
  }
}

model::CellParameters referenceCell(const CecParameters& p) {
  const double T = model::standardTemperature;
  return {1,        p.ILRef, p.Rs,
          p.RshRef, p.IoRef, p.aRef * model::elementaryCharge / (model::boltzmannConstant * T),
          T};
}

model::DeSotoLaw referenceLaw(const Datasheet& d, const CecParameters& p) {
  model::DeSotoLaw law;
  law.alphaSc = d.alphaSc;
  law.adjust = p.adjust;
  return law;
}

}  // namespace conditions

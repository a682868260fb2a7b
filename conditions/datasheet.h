#pragma once

#include <optional>
#include <string>

#include "model/cell.h"
#include "model/operating_conditions.h"

/// @brief A module's single-diode parameters from its datasheet.
namespace conditions {

/// What a module's datasheet gives, at STC (1000 W/m², 25 °C), in the generator convention
/// (currents positive where the module delivers power).
struct Datasheet {
  double Isc = 0;      ///< short-circuit current [A]
  double Voc = 0;      ///< open-circuit voltage [V]
  double Imp = 0;      ///< current at the maximum-power point [A]
  double Vmp = 0;      ///< voltage at the maximum-power point [V]
  double alphaSc = 0;  ///< αsc = dIsc/dT [A/K]
  double betaVoc = 0;  ///< βVoc = dVoc/dT [V/K]
  double cells = 0;    ///< Ns, cells in series
};

/// cec: the six parameters of the CEC law (Adjust on αsc); deSoto: five, Adjust = 0.
enum class DatasheetLaw { cec, deSoto };

/// The law's reference parameters at STC, in the generator convention:
///   I = IL_ref − Io_ref·(exp((V + I·Rs)/a_ref) − 1) − (V + I·Rs)/Rsh_ref
/// with the De Soto law's temperature dependence (model/operating_conditions.h), the photocurrent
/// changing by αsc·(1 − Adjust/100) a kelvin.
struct CecParameters {
  double aRef = 0;    ///< a_ref = Ns·n_cell·k·T/q [V]
  double ILRef = 0;   ///< IL_ref [A]
  double IoRef = 0;   ///< Io_ref [A]
  double Rs = 0;      ///< [Ω]
  double RshRef = 0;  ///< Rsh_ref [Ω]
  double adjust = 0;  ///< Adjust [%]
};

/// The answer for one datasheet: the parameters and how well they meet the conditions, or a
/// verdict that names the condition no physical solution meets.
struct DatasheetSolution {
  std::optional<CecParameters> parameters;
  double conditionsMet = 0;  ///< the worst relative residual of the conditions (≤ 1e-12)
  std::string error;         ///< the verdict (UTF-8, one line) when there are no parameters
};

/// The largest relative residual a solution may leave in any condition.
inline constexpr double conditionsTolerance = 1e-12;

/// Solves the datasheet's conditions for the law's parameters: the curve through (0, Isc),
/// (Vmp, Imp) and (Voc, 0); dP/dV = 0 at (Vmp, Imp); dVoc/dT = βVoc through the law; and, for
/// the CEC law, dIsc/dT = αsc through it (which fixes Adjust; the De Soto law takes αsc as the
/// photocurrent's coefficient). Every answer is checked (datasheetResiduals) and given only
/// when it meets each condition to conditionsTolerance with a_ref, IL_ref, Io_ref, Rs ≥ 0 and
/// Rsh_ref positive and finite; otherwise the verdict says why:
///   solveDatasheet({9.0, 38.0, 8.5, 31.0, 0.0045, -0.12, 60}, cec).parameters->Rs -> 0.2997… Ω
///   solveDatasheet({9.0, 38.0, 8.9, 37.0, 0.0045, -0.12, 60}, cec).error -> "Rs が負になります: …"
DatasheetSolution solveDatasheet(const Datasheet& datasheet, DatasheetLaw law);

/// The worst relative residual of the law's conditions for `parameters`, each evaluated in
/// binary128 on the curve the parameters give: |Isc' − Isc|/Isc, |Voc' − Voc|/Voc,
/// |I(Vmp) − Imp|/Imp, |dP/dV|/Imp at Vmp, |dVoc/dT − βVoc|/|βVoc| and (CEC)
/// |dIsc/dT − αsc|/|αsc|. NaN when the curve cannot be evaluated.
double datasheetResiduals(const Datasheet& datasheet, const CecParameters& parameters,
                          DatasheetLaw law);

/// The program's cell for the parameters at STC: S = 1 cm² (currents read as densities),
/// Jph = IL_ref, Jo = Io_ref, n = a_ref·q/(k·298.15), T = 298.15 K; and its De Soto law.
model::CellParameters referenceCell(const CecParameters& parameters);
model::DeSotoLaw referenceLaw(const Datasheet& datasheet, const CecParameters& parameters);

}  // namespace conditions

#pragma once

#include "cell.h"

/// @brief A device's single-diode parameters at any irradiance and temperature, from its
/// parameters at a reference: the De Soto law, its CEC variant and the PVsyst law.
///
/// A device is the program's seven inputs. A module of Ns cells in series is a device with the
/// area S = 1 cm², so that Jph and Jo read as currents [A], and n = Ns·n_cell, so that
/// a = n·k·T/q is the module's modified ideality factor nNsVth. The reference parameters are
/// those of the device at G_ref = 1000 W/m² and at its own temperature T_ref = `reference.T`
/// (298.15 K for STC). With ΔT = T − T_ref and the band gap Eg(T) = EgRef·(1 + dEgdT·ΔT) [eV]:
///
///   De Soto, CEC   IL = G/G_ref·(IL_ref + αsc·(1 − Adjust/100)·ΔT)
///                  Io = Io_ref·(T/T_ref)³·exp(EgRef/(k'·T_ref) − Eg(T)/(k'·T)), k' = k/q [V/K]
///                  Rsh = Rsh_ref·G_ref/G,  Rs = Rs_ref,  a = a_ref·T/T_ref (n unchanged)
///   PVsyst         γ = γ_ref + μγ·ΔT, n = Ns·γ
///                  IL as De Soto without Adjust
///                  Io = Io_ref·(T/T_ref)³·exp(EgRef/(k'·γ)·(1/T_ref − 1/T))
///                  Rsh = Rsh_base + (Rsh_0 − Rsh_base)·exp(−Rsh_exp·G/G_ref),
///                  Rsh_base = max(0, (Rsh_ref − Rsh_0·exp(−Rsh_exp))/(1 − exp(−Rsh_exp)))
///                  Rs = Rs_ref
/// with the program's constants k = 1.381e-23 J/K and q = 1.602e-19 C, so that every cell the
/// laws give is the one START and the exact model solve. At its reference conditions a device is
/// exactly its reference cell (by PVsyst's law while Rsh_0·exp(−Rsh_exp) ≤ Rsh_ref; above,
/// Rsh_base is held at 0 and Rsh at G_ref is Rsh_0·exp(−Rsh_exp)). Each result is evaluated in
/// binary128 from the exact values of the doubles given and rounded once: within one ulp of the
/// true value (tests hold them to 2e-15 relative against a 50-digit reference).
///
/// Example: a 60-cell module at 800 W/m² and 45 °C,
///   deSotoCell({1, 9.0, 0.3, 300, 1e-10, 66, 298.15}, {0.004}, {800, 318.15})
///   -> {1, 7.264, 0.3, 375, Io(318.15 K), 66, 318.15}
namespace model {

inline constexpr double referenceIrradiance = 1000;    ///< G_ref [W/m²]
inline constexpr double standardTemperature = 298.15;  ///< 25 °C [K], STC's temperature

/// Where a device is operated.
struct OperatingConditions {
  double G = referenceIrradiance;  ///< irradiance [W/m²], > 0
  double T = standardTemperature;  ///< cell temperature [K], > 0
};

/// The De Soto law's coefficients; Adjust ≠ 0 makes it the CEC law.
struct DeSotoLaw {
  double alphaSc = 0;         ///< αsc, the short-circuit current's temperature coefficient [A/K]
  double adjust = 0;          ///< Adjust [%] on αsc (CEC); 0 for De Soto
  double EgRef = 1.121;       ///< band gap at T_ref [eV]
  double dEgdT = -0.0002677;  ///< the band gap's relative temperature coefficient [1/K]
};

/// The PVsyst law's coefficients.
struct PvsystLaw {
  double alphaSc = 0;    ///< αsc [A/K]
  double cells = 1;      ///< Ns, cells in series: γ = n/Ns
  double muGamma = 0;    ///< μγ, the diode factor's temperature coefficient [1/K]
  double RshZero = 0;    ///< Rsh_0, the shunt resistance in the dark [Ω], > 0
  double RshExp = 5.5;   ///< Rsh_exp, the shunt's exponent in G, > 0
  double EgRef = 1.121;  ///< band gap [eV]
};

/// The device at `at` by the De Soto (or CEC) law. Throws ModelError naming the parameter when
/// the reference, the law or the conditions lie outside the domain (G, T and EgRef positive,
/// all finite), or when the resulting cell does (checkDomain):
///   deSotoCell(cell, law, {0, 298.15}) -> ModelError "G は正の有限の数でなければなりません (0)"
CellParameters deSotoCell(const CellParameters& reference, const DeSotoLaw& law,
                          OperatingConditions at);

/// The inverse of deSotoCell: the reference cell at G_ref and `referenceTemperature` of a device
/// whose cell at `at` is `measured`, by the same law:
///     IL_ref = IL·G_ref/G − αsc·(1 − Adjust/100)·(T − T_ref)
///     Io_ref = Io / ((T/T_ref)³·exp(EgRef/(k'·T_ref) − Eg(T)/(k'·T))),  Rsh_ref = Rsh·G/G_ref
/// with Rs and n unchanged; in binary128, rounded once, so that deSotoCell of the result gives
/// `measured` back within an ulp or two. Errors as deSotoCell.
CellParameters deSotoReferenceCell(const CellParameters& measured, const DeSotoLaw& law,
                                   OperatingConditions at,
                                   double referenceTemperature = standardTemperature);

/// The device at `at` by the PVsyst law; errors as deSotoCell, also for Ns, Rsh_0 or Rsh_exp
/// not positive and for γ not positive at T ("n" at the conditions).
CellParameters pvsystCell(const CellParameters& reference, const PvsystLaw& law,
                          OperatingConditions at);

/// The inverse of pvsystCell: the reference cell at G_ref and `referenceTemperature` of a
/// device whose cell at `at` is `measured`, by the same law (γ = n/Ns at T):
///     n_ref = n − Ns·μγ·(T − T_ref),   IL_ref = IL·G_ref/G − αsc·(T − T_ref)
///     Io_ref = Io / ((T/T_ref)³·exp(EgRef/(k'·γ)·(1/T_ref − 1/T)))
///     Rsh_base = (Rsh − Rsh_0·e_G)/(1 − e_G),  Rsh_ref = Rsh_base·(1 − e_ref) + Rsh_0·e_ref
/// with e_G = exp(−Rsh_exp·G/G_ref), e_ref = exp(−Rsh_exp), and Rs unchanged; in binary128,
/// rounded once. pvsystCell of the result gives `measured` back, and the result of a reference
/// cell taken to `at` is that reference cell, within an ulp or two (while
/// Rsh_ref ≥ Rsh_0·e_ref: below, the law holds Rsh_base at 0 and forgets Rsh_ref). Errors as
/// pvsystCell, also for n_ref not positive ("n" at the reference), for a shunt below what
/// the law gives at G with Rsh_base = 0 ("Rsh", below Rsh_0·e_G) and for T other than
/// measured.T:
///   pvsystReferenceCell(pvsystCell(ref, law, {400, 318.15}), law, {400, 318.15}) -> ref
CellParameters pvsystReferenceCell(const CellParameters& measured, const PvsystLaw& law,
                                   OperatingConditions at,
                                   double referenceTemperature = standardTemperature);

}  // namespace model

#include "operating_conditions.h"

#include <cmath>
#include <string>

#include "model_error.h"
#include "quad.h"
#include "single_diode.h"

namespace model {
namespace {

/// Throws ModelError "<name> は正の有限の数でなければなりません (<value>)" unless the value is
/// finite and, when `positive`, above 0: the wording of the cell's own domain errors.
void require(const char* name, double value, bool positive) {
  if (std::isfinite(value) && (!positive || value > 0)) return;
  throw ModelError(domainMessage(name, positive ? "正の" : "", value));
}

/// The cell from binary128 values, each rounded once, checked against the model's domain.
CellParameters roundedCell(const CellParameters& reference, Quad IL, Quad Io, Quad Rsh, Quad n,
                           double T) {
  CellParameters cell = reference;
  cell.Jph = toDouble(IL / Quad(reference.S), "Jph");
  cell.Jo = toDouble(Io / Quad(reference.S), "Jo");
  cell.Rsh = toDouble(Rsh, "Rsh");
  cell.n = toDouble(n, "n");
  cell.T = T;
  if (std::string problem = checkDomain(cell); !problem.empty()) throw ModelError(problem);
  return cell;
}

/// k/q [V/K], the thermal voltage's factor, from the program's two constants.
Quad boltzmannOverCharge() { return Quad(boltzmannConstant) / Quad(elementaryCharge); }

/// IL = G/G_ref·(IL_ref + slope·ΔT) [A]
Quad photocurrent(const CellParameters& reference, Quad slope, OperatingConditions at) {
  const Quad temperatureChange = Quad(at.T) - Quad(reference.T);
  return Quad(at.G) / Quad(referenceIrradiance) *
         (Quad(reference.Jph) * Quad(reference.S) + slope * temperatureChange);
}

/// IL_ref = IL·G_ref/G − slope·(T − T_ref) [A], the inverse of photocurrent
Quad referencePhotocurrent(const CellParameters& measured, Quad slope, OperatingConditions at,
                           double referenceTemperature) {
  return Quad(measured.Jph) * Quad(measured.S) * Quad(referenceIrradiance) / Quad(at.G) -
         slope * (Quad(at.T) - Quad(referenceTemperature));
}

void requireLaw(const DeSotoLaw& law) {
  require("alpha_sc", law.alphaSc, false);
  require("Adjust", law.adjust, false);
  require("EgRef", law.EgRef, true);
  require("dEgdT", law.dEgdT, false);
}

/// The photocurrent's temperature coefficient αsc·(1 − Adjust/100) [A/K].
Quad deSotoSlope(const DeSotoLaw& law) { return Quad(law.alphaSc) * (1 - Quad(law.adjust) / 100); }

/// Io(T)/Io_ref = (T/T_ref)³·exp(EgRef/(k'·T_ref) − Eg(T)/(k'·T)),
/// Eg(T) = EgRef·(1 + dEgdT·(T − T_ref)) [eV]
Quad deSotoSaturationRatio(const DeSotoLaw& law, double referenceT, double T) {
  const Quad bandGap = Quad(law.EgRef) * (1 + Quad(law.dEgdT) * (Quad(T) - Quad(referenceT)));
  const Quad kq = boltzmannOverCharge();
  const Quad ratio = Quad(T) / Quad(referenceT);
  return ratio * ratio * ratio *
         expq(Quad(law.EgRef) / (kq * Quad(referenceT)) - bandGap / (kq * Quad(T)));
}

void requireLaw(const PvsystLaw& law) {
  require("alpha_sc", law.alphaSc, false);
  require("Ns", law.cells, true);
  require("mu_gamma", law.muGamma, false);
  require("R_sh_0", law.RshZero, true);
  require("R_sh_exp", law.RshExp, true);
  require("EgRef", law.EgRef, true);
}

/// Io(T)/Io_ref = (T/T_ref)³·exp(EgRef/(k'·γ)·(1/T_ref − 1/T)), γ the diode factor at T
Quad pvsystSaturationRatio(const PvsystLaw& law, Quad gamma, double referenceT, double T) {
  const Quad ratio = Quad(T) / Quad(referenceT);
  return ratio * ratio * ratio *
         expq(Quad(law.EgRef) / (boltzmannOverCharge() * gamma) *
              (1 / Quad(referenceT) - 1 / Quad(T)));
}

/// exp(−Rsh_exp·G/G_ref), the shunt's share of its dark value at G [W/m²]
Quad shuntDecay(const PvsystLaw& law, double G) {
  return expq(-Quad(law.RshExp) * Quad(G) / Quad(referenceIrradiance));
}

/// The checks every law's function opens with: the cell, then G and T, then the law's own.
template <class Law>
void requireInputs(const CellParameters& cell, const Law& law, OperatingConditions at) {
  if (std::string problem = checkDomain(cell); !problem.empty()) throw ModelError(problem);
  require("G", at.G, true);
  require("T", at.T, true);
  requireLaw(law);
}

/// The inverses' checks: those of the law's function, then the reference temperature, and the
/// measured cell's own temperature as the one it was measured at.
template <class Law>
void requireInverseInputs(const CellParameters& measured, const Law& law, OperatingConditions at,
                          double referenceTemperature) {
  requireInputs(measured, law, at);
  require("T_ref", referenceTemperature, true);
  if (at.T != measured.T) throw ModelError("T は測定された電池の T と同じでなければなりません");
}

}  // namespace

CellParameters deSotoCell(const CellParameters& reference, const DeSotoLaw& law,
                          OperatingConditions at) {
  requireInputs(reference, law, at);
  const Quad IL = photocurrent(reference, deSotoSlope(law), at);
  const Quad Io =
      Quad(reference.Jo) * Quad(reference.S) * deSotoSaturationRatio(law, reference.T, at.T);
  const Quad Rsh = Quad(reference.Rsh) * Quad(referenceIrradiance) / Quad(at.G);
  return roundedCell(reference, IL, Io, Rsh, reference.n, at.T);
}

CellParameters deSotoReferenceCell(const CellParameters& measured, const DeSotoLaw& law,
                                   OperatingConditions at, double referenceTemperature) {
  requireInverseInputs(measured, law, at, referenceTemperature);
  const Quad IL = referencePhotocurrent(measured, deSotoSlope(law), at, referenceTemperature);
  const Quad Io =
      Quad(measured.Jo) * Quad(measured.S) / deSotoSaturationRatio(law, referenceTemperature, at.T);
  const Quad Rsh = Quad(measured.Rsh) * Quad(at.G) / Quad(referenceIrradiance);
  return roundedCell(measured, IL, Io, Rsh, measured.n, referenceTemperature);
}

CellParameters pvsystCell(const CellParameters& reference, const PvsystLaw& law,
                          OperatingConditions at) {
  requireInputs(reference, law, at);

  const Quad cells = law.cells;
  // γ = γ_ref + μγ·ΔT, γ_ref = n_ref/Ns
  const Quad gamma =
      Quad(reference.n) / cells + Quad(law.muGamma) * (Quad(at.T) - Quad(reference.T));
  const Quad n = gamma * cells;
  require("n", static_cast<double>(n), true);

  const Quad IL = photocurrent(reference, Quad(law.alphaSc), at);
  const Quad Io =
      Quad(reference.Jo) * Quad(reference.S) * pvsystSaturationRatio(law, gamma, reference.T, at.T);
  const Quad dark = Quad(law.RshZero);
  const Quad atReference = shuntDecay(law, referenceIrradiance);
  Quad base = (Quad(reference.Rsh) - dark * atReference) / (1 - atReference);
  if (base < 0) base = 0;
  const Quad Rsh = base + (dark - base) * shuntDecay(law, at.G);
  return roundedCell(reference, IL, Io, Rsh, n, at.T);
}

CellParameters pvsystReferenceCell(const CellParameters& measured, const PvsystLaw& law,
                                   OperatingConditions at, double referenceTemperature) {
  requireInverseInputs(measured, law, at, referenceTemperature);

  const Quad gamma = Quad(measured.n) / Quad(law.cells);  // at T
  const Quad temperatureChange = Quad(at.T) - Quad(referenceTemperature);
  const Quad n = (gamma - Quad(law.muGamma) * temperatureChange) * Quad(law.cells);
  if (!(n > 0)) throw ModelError("n は基準の温度で正でなければなりません (μγ による)");

  const Quad IL = referencePhotocurrent(measured, Quad(law.alphaSc), at, referenceTemperature);
  const Quad Io = Quad(measured.Jo) * Quad(measured.S) /
                  pvsystSaturationRatio(law, gamma, referenceTemperature, at.T);
  const Quad dark = Quad(law.RshZero);
  const Quad atG = shuntDecay(law, at.G), atReference = shuntDecay(law, referenceIrradiance);
  const Quad base = (Quad(measured.Rsh) - dark * atG) / (1 - atG);
  if (base < 0) {
    throw ModelError("Rsh はこの G で R_sh_0·exp(−R_sh_exp·G/G_ref) 以上でなければなりません");
  }
  const Quad Rsh = base * (1 - atReference) + dark * atReference;
  return roundedCell(measured, IL, Io, Rsh, n, referenceTemperature);
}

}  // namespace model

#include "operating_conditions.h"

#include <charconv>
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
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  throw ModelError(std::string(name) + " は" + (positive ? "正の" : "") +
                   "有限の数でなければなりません (" + std::string(text, end) + ")");
}

void requireReferenceAndConditions(const CellParameters& reference, OperatingConditions at) {
  if (std::string problem = checkDomain(reference); !problem.empty()) throw ModelError(problem);
  require("G", at.G, true);
  require("T", at.T, true);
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

/// (T/T_ref)³
Quad temperatureCube(const CellParameters& reference, double T) {
  const Quad ratio = Quad(T) / Quad(reference.T);
  return ratio * ratio * ratio;
}

}  // namespace

CellParameters deSotoCell(const CellParameters& reference, const DeSotoLaw& law,
                          OperatingConditions at) {
  requireReferenceAndConditions(reference, at);
  require("alpha_sc", law.alphaSc, false);
  require("Adjust", law.adjust, false);
  require("EgRef", law.EgRef, true);
  require("dEgdT", law.dEgdT, false);

  const Quad slope = Quad(law.alphaSc) * (1 - Quad(law.adjust) / 100);
  const Quad IL = photocurrent(reference, slope, at);
  // Eg(T) = EgRef·(1 + dEgdT·(T − T_ref)) [eV]
  const Quad bandGap = Quad(law.EgRef) * (1 + Quad(law.dEgdT) * (Quad(at.T) - Quad(reference.T)));
  const Quad kq = boltzmannOverCharge();
  const Quad Io = Quad(reference.Jo) * Quad(reference.S) * temperatureCube(reference, at.T) *
                  expq(Quad(law.EgRef) / (kq * Quad(reference.T)) - bandGap / (kq * Quad(at.T)));
  const Quad Rsh = Quad(reference.Rsh) * Quad(referenceIrradiance) / Quad(at.G);
  return roundedCell(reference, IL, Io, Rsh, reference.n, at.T);
}

CellParameters pvsystCell(const CellParameters& reference, const PvsystLaw& law,
                          OperatingConditions at) {
  requireReferenceAndConditions(reference, at);
  require("alpha_sc", law.alphaSc, false);
  require("Ns", law.cells, true);
  require("mu_gamma", law.muGamma, false);
  require("R_sh_0", law.RshZero, true);
  require("R_sh_exp", law.RshExp, true);
  require("EgRef", law.EgRef, true);

  const Quad cells = law.cells;
  // γ = γ_ref + μγ·ΔT, γ_ref = n_ref/Ns
  const Quad gamma =
      Quad(reference.n) / cells + Quad(law.muGamma) * (Quad(at.T) - Quad(reference.T));
  const Quad n = gamma * cells;
  require("n", static_cast<double>(n), true);

  const Quad IL = photocurrent(reference, Quad(law.alphaSc), at);
  const Quad Io = Quad(reference.Jo) * Quad(reference.S) * temperatureCube(reference, at.T) *
                  expq(Quad(law.EgRef) / (boltzmannOverCharge() * gamma) *
                       (1 / Quad(reference.T) - 1 / Quad(at.T)));
  const Quad dark = Quad(law.RshZero);
  const Quad atReference = expq(-Quad(law.RshExp));
  Quad base = (Quad(reference.Rsh) - dark * atReference) / (1 - atReference);
  if (base < 0) base = 0;
  const Quad Rsh =
      base + (dark - base) * expq(-Quad(law.RshExp) * Quad(at.G) / Quad(referenceIrradiance));
  return roundedCell(reference, IL, Io, Rsh, n, at.T);
}

}  // namespace model

#include "figures.h"

#include <cmath>

#include "single_diode.h"

namespace model {
namespace {

/// The maximum-power condition d(V·I)/dV = 0 along the curve, written in the junction voltage
/// Vd, in which the curve is explicit (I = I(Vd), V = Vd + Rs·I, dI/dVd = g):
///     h(Vd) = I + g·(Vd + 2·Rs·I),
///     h'(Vd) = 2·g·(1 + Rs·g) + g'·(Vd + 2·Rs·I),   g' = Io·exp(Vd/a)/a².
/// h < 0 at short circuit and h > 0 at open circuit.
struct PowerCondition {
  const SingleDiode& diode;

  /// The Newton step h/h' at Vd.
  Quad newtonStep(Quad Vd) const {
    const SingleDiode::Junction at = diode.junction(Vd);
    const Quad lever = Vd + 2 * diode.Rs() * at.current;
    const Quad value = at.current + at.conductance * lever;
    const Quad gSlope = (at.conductance - 1 / diode.Rsh()) / diode.a();
    return value / (2 * at.conductance * (1 + diode.Rs() * at.conductance) + gSlope * lever);
  }
};

/// The same in double, for the bracketed search that finds the root before refining it.
double powerConditionD(const DiodeTerms& t, double Vd) {
  const double diode = t.Io == 0 ? 0 : t.Io * std::exp(Vd / t.a);
  const double I = (t.Io == 0 ? 0 : t.Io * std::expm1(Vd / t.a)) - t.IL + Vd / t.Rsh;
  const double g = diode / t.a + 1 / t.Rsh;
  return I + g * (Vd + 2 * t.Rs * I);
}

/// The junction voltage of the maximum-power point, between those of short circuit (low) and
/// open circuit (high): bisection in double to a few ulps, then Newton in binary128.
Quad maximumPowerJunctionVoltage(const SingleDiode& diode, double low, double high) {
  for (int step = 0; step < 200; ++step) {
    const double middle = low + (high - low) / 2;
    if (middle <= low || middle >= high) break;
    (powerConditionD(diode.terms(), middle) < 0 ? low : high) = middle;
  }
  const PowerCondition condition{diode};
  Quad Vd = low + (high - low) / 2;
  for (int step = 0; step < 8; ++step) {
    const Quad change = condition.newtonStep(Vd);
    Vd -= change;
    if (!((change < 0 ? -change : change) > Quad(1e-19) * (Vd < 0 ? -Vd : Vd))) break;
  }
  return Vd;
}

}  // namespace

CellFigures exactFigures(const CellParameters& cell) {
  const SingleDiode diode(cell);
  CellFigures figures;
  const Quad Isc = diode.currentQ(0);
  const Quad VdAtShortCircuit = -diode.Rs() * Isc;
  figures.Isc = toDouble(Isc, "Isc");
  figures.Rsc = toDouble(diode.Rs() + 1 / diode.junction(VdAtShortCircuit).conductance, "Rsc");
  if (!(diode.IL() > 0)) return figures;

  const Quad Voc = diode.voltageQ(0);
  figures.Voc = toDouble(Voc, "Voc");
  figures.Roc = toDouble(diode.Rs() + 1 / diode.junction(Voc).conductance, "Roc");
  const Quad Vd = maximumPowerJunctionVoltage(diode, static_cast<double>(VdAtShortCircuit),
                                              static_cast<double>(Voc));
  const Quad Imax = diode.junction(Vd).current;
  const Quad Vmax = Vd + diode.Rs() * Imax;
  const Quad Pmax = -Vmax * Imax;
  figures.Vmax = toDouble(Vmax, "Vmax");
  figures.Imax = toDouble(Imax, "Imax");
  figures.Pmax = toDouble(Pmax, "Pmax");
  figures.FF = toDouble(Pmax / (-Isc * Voc), "FF");
  figures.Eta = toDouble(Pmax / (Quad(inputPowerDensity) * Quad(cell.S)), "Eta");
  return figures;
}

}  // namespace model

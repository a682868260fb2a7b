#include "figures.h"

#include <cmath>

#include "model_error.h"
#include "single_diode.h"

namespace model {
namespace {

/// The maximum-power condition d(V·I)/dV = 0 along the curve, written in the junction voltage
/// Vd, in which the curve is explicit (I = I(Vd), V = Vd + Rs·I, dI/dVd = g):
///     h(Vd) = I + g·(Vd + 2·Rs·I),
///     h'(Vd) = 2·g·(1 + Rs·g) + g'·(Vd + 2·Rs·I),   g' = Io·exp(Vd/a)/a².
/// h < 0 at short circuit and h > 0 at open circuit.
struct PowerCondition {
  Quad value, slope;

  /// `near`: the junction's exponential to 1e-31 (SingleDiode::nearJunction).
  PowerCondition(const SingleDiode& diode, Quad Vd, bool near) {
    const SingleDiode::Junction at = near ? diode.nearJunction(Vd) : diode.junction(Vd);
    const Quad lever = Vd + 2 * diode.Rs() * at.current;
    const Quad gSlope = (at.conductance - 1 / diode.Rsh()) / diode.a();
    value = at.current + at.conductance * lever;
    slope = 2 * at.conductance * (1 + diode.Rs() * at.conductance) + gSlope * lever;
  }
};

/// h in double, for the bisection that finds a start; the diode's term as exp(ln Io + Vd/a), so
/// that it overflows only where it is beyond a double itself.
double powerConditionD(const DiodeTerms& t, double Vd) {
  const double diode = t.Io == 0 ? 0 : std::exp(std::log(t.Io) + Vd / t.a);
  const double I =
      (std::fabs(Vd) < t.a ? t.Io * std::expm1(Vd / t.a) : diode - t.Io) - t.IL + Vd / t.Rsh;
  const double g = diode / t.a + 1 / t.Rsh;
  return I + g * (Vd + 2 * t.Rs * I);
}

/// The junction voltage of the maximum-power point, between those of short circuit (low) and
/// open circuit (high): a start by bisection in double, then in binary128 throughout (an
/// exponential that overflows a double stays finite) Newton's method, bisecting wherever a
/// step would leave the bracket, until a step is below 1e-19 of Vd. `near` as PowerCondition's.
Quad maximumPowerJunctionVoltage(const SingleDiode& diode, Quad low, Quad high, bool near) {
  double startLow = static_cast<double>(low), startHigh = static_cast<double>(high);
  for (int step = 0; step < 200; ++step) {
    const double middle = startLow + (startHigh - startLow) / 2;
    if (middle <= startLow || middle >= startHigh) break;
    (powerConditionD(diode.terms(), middle) < 0 ? startLow : startHigh) = middle;
  }
  Quad Vd = startLow + (startHigh - startLow) / 2;
  if (!(Vd > low && Vd < high)) Vd = low + (high - low) / 2;
  for (int step = 0; step < 4000; ++step) {
    const PowerCondition at(diode, Vd, near);
    if (at.value == 0) break;
    (at.value < 0 ? low : high) = Vd;
    Quad next = Vd - at.value / at.slope;
    const bool newton = next > low && next < high;
    if (!newton) next = low + (high - low) / 2;
    const Quad change = next - Vd;
    Vd = next;
    if (change == 0 ||
        (newton && !((change < 0 ? -change : change) > Quad(1e-19) * (Vd < 0 ? -Vd : Vd)))) {
      break;
    }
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
  figures.Rsc = toDouble(diode.Rs() + 1 / diode.nearJunction(VdAtShortCircuit).conductance, "Rsc");
  if (!(diode.IL() > 0)) return figures;

  const Quad Voc = diode.voltageQ(0);
  figures.Voc = toDouble(Voc, "Voc");
  figures.Roc = toDouble(diode.Rs() + 1 / diode.nearJunction(Voc).conductance, "Roc");
  // I(Vd) subtracts terms of about IL: where they cancel beyond the digits the exponential
  // has less the double's 17 (a shunt far below Rs: Imax ≈ −IL·Rsh/Rs), Imax has no double's
  // accuracy left. The maximum-power point is found with the double-double exponential (31
  // digits) and, where its terms cancel beyond 13 digits, again in binary128 (34).
  const auto largestTerm = [&](const SingleDiode::Junction& at) {
    return diode.IL() + (at.diode < 0 ? -at.diode : at.diode) + (at.line < 0 ? -at.line : at.line);
  };
  Quad Vd = maximumPowerJunctionVoltage(diode, VdAtShortCircuit, Voc, true);
  SingleDiode::Junction atMaximum = diode.nearJunction(Vd);
  if (!(largestTerm(atMaximum) < Quad(1e13) * -atMaximum.current)) {
    Vd = maximumPowerJunctionVoltage(diode, VdAtShortCircuit, Voc, false);
    atMaximum = diode.junction(Vd);
  }
  const Quad Imax = atMaximum.current;
  if (!(largestTerm(atMaximum) < Quad(1e16) * -Imax)) {
    throw ModelError("最大電力点の電流が桁落ちで求まりません (Rsh が Rs に比べて小さすぎます)");
  }
  const Quad Vmax = Vd + diode.Rs() * Imax;
  const Quad Pmax = -Vmax * Imax;
  // The point lies on the curve between short and open circuit; anything else is no answer.
  if (!(Vmax >= 0 && Vmax <= Voc && Imax <= 0 && Imax >= Isc && Voc > 0)) {
    throw ModelError("最大電力点が求まりません");
  }
  figures.Vmax = toDouble(Vmax, "Vmax");
  figures.Imax = toDouble(Imax, "Imax");
  figures.Pmax = toDouble(Pmax, "Pmax");
  figures.FF = toDouble(Pmax / (-Isc * Voc), "FF");
  figures.Eta = toDouble(Pmax / (Quad(inputPowerDensity) * Quad(cell.S)), "Eta");
  return figures;
}

}  // namespace model

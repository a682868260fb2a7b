#include "figures.h"

#include <cfloat>
#include <cmath>
#include <optional>

#include "model_error.h"
#include "single_diode.h"

namespace model {
namespace {

/// The maximum-power condition d(V·I)/dV = 0 along the curve, written in the junction voltage
/// Vd, in which the curve is explicit (I = I(Vd), V = Vd + Rs·I, dI/dVd = g):
///     h(Vd) = I + g·(Vd + 2·Rs·I),
///     h'(Vd) = 2·g·(1 + Rs·g) + g'·(Vd + 2·Rs·I),   g' = Io·exp(Vd/a)/a²,
///     h''(Vd) = 3·g'·(1 + 2·Rs·g) + g''·(Vd + 2·Rs·I),   g'' = g'/a.
/// h < 0 at short circuit and h > 0 at open circuit.
struct PowerCondition {
  Quad value, slope;
  double bend;  ///< h'', in double: only for the error a Newton step leaves

  PowerCondition(const SingleDiode& diode, Quad Vd, const SingleDiode::Junction& at) {
    const Quad lever = Vd + 2 * diode.Rs() * at.current;
    const Quad gSlope = at.growth / (diode.a() * diode.a());
    value = at.current + at.conductance * lever;
    slope = 2 * at.conductance * (1 + diode.Rs() * at.conductance) + gSlope * lever;
    const double g = double(at.conductance), gBend = double(gSlope / diode.a());
    bend = 3 * double(gSlope) * (1 + 2 * diode.terms().Rs * g) + gBend * double(lever);
  }

  /// Whether the Newton step `change` from here leaves Vd within 1e-28·|I|/g of the root, so
  /// that Vmax and Imax, which move by (1 + Rs·g) and g times the error (and at the maximum
  /// |Vmax| = |Imax|·(1 + Rs·g)/g), are within 1e-28 of theirs: the step leaves about
  /// (h''/2h')·δ², taken twice.
  bool closeAfter(Quad change, const SingleDiode::Junction& at) const {
    const double step = double(change);
    return std::fabs(bend) * step * step * double(at.conductance) <=
           1e-28 * std::fabs(double(at.current)) * std::fabs(double(slope));
  }
};

/// h and h' in double, for the Newton steps that find a start; the diode's term as
/// exp(ln Io + Vd/a), so that it overflows only where it is beyond a double itself.
struct PowerConditionD {
  double value, slope;

  PowerConditionD(const DiodeTerms& t, double logIo, double Vd) {
    const double growth = t.Io == 0 ? 0 : std::exp(logIo + Vd / t.a);
    const double I =
        (std::fabs(Vd) < t.a ? t.Io * std::expm1(Vd / t.a) : growth - t.Io) - t.IL + Vd / t.Rsh;
    const double g = growth / t.a + 1 / t.Rsh, lever = Vd + 2 * t.Rs * I;
    value = I + g * lever;
    slope = 2 * g * (1 + t.Rs * g) + growth / (t.a * t.a) * lever;
  }
};

/// The root of h in double between low and high: Newton's method, bisecting wherever a step
/// would leave the bracket (or h is no number), until a step is within 4 ulps.
double maximumPowerStart(const DiodeTerms& t, double low, double high) {
  const double logIo = t.Io == 0 ? 0 : std::log(t.Io);
  // From the ideal diode's maximum, Voc − a·ln(1 + Voc/a), where it lies inside.
  double Vd = high - t.a * std::log1p(high / t.a);
  if (!(Vd > low && Vd < high)) Vd = low + (high - low) / 2;
  for (int step = 0; step < 200 && Vd > low && Vd < high; ++step) {
    const PowerConditionD at(t, logIo, Vd);
    if (at.value == 0) break;
    (at.value < 0 ? low : high) = Vd;
    const double newton = Vd - at.value / at.slope;
    // Converged before the bracket is asked: a step back onto the end just narrowed to Vd is
    // no reason to bisect.
    if (std::fabs(newton - Vd) <= 4 * DBL_EPSILON * std::fabs(newton)) return newton;
    Vd = newton > low && newton < high ? newton : low + (high - low) / 2;
  }
  return Vd;
}

/// The maximum-power point's junction voltage, between those of short circuit (low) and open
/// circuit (high), with the junction there: from the start in double, in binary128 throughout
/// (an exponential that overflows a double stays finite) Newton's method, bisecting wherever a
/// step would leave the bracket, until a step's error (closeAfter) or the step itself (below
/// 1e-19 of Vd) is small enough. From a start to the double's accuracy that is one step, and
/// the junction at its end is shifted from the one before it. `near`: the junction's
/// exponential to 1e-31 (SingleDiode::nearJunction).
struct MaximumPower {
  Quad Vd;
  SingleDiode::Junction at;
};
MaximumPower maximumPowerJunction(const SingleDiode& diode, Quad low, Quad high, bool near) {
  Quad Vd = maximumPowerStart(diode.terms(), double(low), double(high));
  if (!(Vd > low && Vd < high)) Vd = low + (high - low) / 2;
  SingleDiode::Junction at = diode.evaluate(Vd, near);
  for (int step = 0; step < 4000; ++step) {
    const PowerCondition h(diode, Vd, at);
    if (h.value == 0) break;
    (h.value < 0 ? low : high) = Vd;
    Quad next = Vd - h.value / h.slope;
    const bool newton = next > low && next < high;
    if (!newton) next = low + (high - low) / 2;
    const Quad change = next - Vd;
    if (change == 0) break;
    if (newton && diode.canShift(Vd, next) && h.closeAfter(change, at)) {
      return {next, diode.shiftedJunction(at, Vd, next)};
    }
    Vd = next;
    at = diode.evaluate(Vd, near);
    if (newton && !((change < 0 ? -change : change) > Quad(1e-19) * (Vd < 0 ? -Vd : Vd))) break;
  }
  return {Vd, at};
}

/// maximumPowerJunction in double-double, for a diode with the double-double junction: from the
/// start in double, h and h' and each Newton step in double-double, the error a step leaves
/// (PowerCondition::closeAfter) in double, at most three steps, and the junction at the last
/// one's end shifted. Nothing where a step leaves the bracket or the last one the error.
struct MaximumPower2 {
  Double2 Vd;
  SingleDiode::NearJunction at;
};
std::optional<MaximumPower2> maximumPowerInDoubleDouble(const SingleDiode& diode, double low,
                                                        double high) {
  const DiodeTerms& t = diode.terms();
  const Double2 inverseA = diode.inverseA2();
  Double2 Vd{maximumPowerStart(t, low, high), 0};
  if (!(Vd.hi > low && Vd.hi < high)) return std::nullopt;
  for (int iteration = 0; iteration < 3; ++iteration) {
    const SingleDiode::NearJunction at = diode.nearJunction2(Vd);
    // h = I + g·lever, h' = 2·g·(1 + Rs·g) + g'·lever, lever = Vd + 2·Rs·I, g' = Io·exp(Vd/a)/a²
    const Double2 lever = add(Vd, multiply(at.current, 2 * t.Rs));
    const Double2 value = add(at.current, multiply(at.conductance, lever));
    const Double2 gSlope = multiply(multiply(at.growth, inverseA), inverseA);
    const Double2 slope =
        add(multiply(multiply(at.conductance, add(multiply(at.conductance, t.Rs), 1)), 2),
            multiply(gSlope, lever));
    const Double2 step = negated(divide(value, slope));
    // The bracket narrowed to Vd, and the step inside it, measured from Vd: a step below half
    // an ulp of Vd's high part moves only its low part.
    (value.hi < 0 ? low : high) = Vd.hi;
    const double move = step.hi + Vd.lo;
    if (!(move > low - Vd.hi && move < high - Vd.hi)) return std::nullopt;
    const double g = at.conductance.hi;
    const double bend = 3 * gSlope.hi * (1 + 2 * t.Rs * g) + gSlope.hi / t.a * lever.hi;
    if (std::fabs(step.hi) <= 1e-8 * t.a &&
        std::fabs(bend) * step.hi * step.hi * g <=
            1e-28 * std::fabs(at.current.hi) * std::fabs(slope.hi)) {
      return MaximumPower2{add(Vd, step), diode.shiftedJunction2(at, Vd, step)};
    }
    Vd = add(Vd, step);
  }
  return std::nullopt;
}

/// exactFigures with the three solutions (shortCircuitCurrent2, openCircuitVoltage2 and
/// maximumPowerInDoubleDouble) and what follows from them in double-double, each figure rounded
/// from its double-double value; nothing where one of them has no such solution, or where the
/// maximum-power point's terms cancel or the point is not on the curve between short and open
/// circuit, or where a figure is beyond a double, which the binary128 figures handle (and report).
std::optional<CellFigures> figuresInDoubleDouble(const SingleDiode& diode,
                                                 const CellParameters& cell) {
  const DiodeTerms& t = diode.terms();
  if (!diode.hasDoubleDoubleJunction() || !(t.IL > 0)) return std::nullopt;
  SingleDiode::NearJunction atShortCircuit, atOpenCircuit;
  const std::optional<Double2> Isc = diode.shortCircuitCurrent2(atShortCircuit);
  if (!Isc) return std::nullopt;
  const std::optional<Double2> Voc = diode.openCircuitVoltage2(atOpenCircuit);
  if (!Voc) return std::nullopt;
  const std::optional<MaximumPower2> maximum =
      maximumPowerInDoubleDouble(diode, multiply(*Isc, -t.Rs).hi, Voc->hi);
  if (!maximum) return std::nullopt;
  const Double2 Imax = maximum->at.current;
  const double terms = t.IL + std::fabs(maximum->at.diode.hi) + std::fabs(maximum->at.line.hi);
  if (!(terms < 1e13 * -Imax.hi)) return std::nullopt;
  const Double2 Vmax = add(maximum->Vd, multiply(Imax, t.Rs));
  const Double2 Pmax = negated(multiply(Vmax, Imax));
  if (!(Vmax.hi > 0 && Vmax.hi < Voc->hi && Imax.hi < 0 && Imax.hi > Isc->hi)) {
    return std::nullopt;
  }
  const Double2 inputPower = twoProduct(inputPowerDensity, cell.S);
  if (!(std::fabs(inputPower.hi) > 1e-290)) return std::nullopt;  // the product exact
  const Double2 one{1, 0};
  // A double-double's high part is its value rounded to double.
  bool finite = true;
  const auto rounded = [&](Double2 value) {
    finite = finite && std::isfinite(value.hi);
    return value.hi;
  };
  CellFigures figures;
  figures.Isc = rounded(*Isc);
  figures.Rsc = rounded(add(divide(one, atShortCircuit.conductance), t.Rs));
  figures.Voc = rounded(*Voc);
  figures.Roc = rounded(add(divide(one, atOpenCircuit.conductance), t.Rs));
  figures.Vmax = rounded(Vmax);
  figures.Imax = rounded(Imax);
  figures.Pmax = rounded(Pmax);
  figures.FF = rounded(divide(Pmax, multiply(negated(*Isc), *Voc)));
  figures.Eta = rounded(divide(Pmax, inputPower));
  if (!finite) return std::nullopt;
  return figures;
}

}  // namespace

CellFigures exactFigures(const CellParameters& cell) {
  const SingleDiode diode(cell);
  if (std::optional<CellFigures> figures = figuresInDoubleDouble(diode, cell)) return *figures;
  CellFigures figures;
  if (!(diode.IL() > 0)) {
    const Quad Isc = diode.currentQ(0);
    figures.Isc = toDouble(Isc, "Isc");
    figures.Rsc =
        toDouble(diode.Rs() + 1 / diode.nearJunction(-diode.Rs() * Isc).conductance, "Rsc");
    return figures;
  }
  SingleDiode::Junction atShortCircuit, atOpenCircuit;
  const Quad Isc = diode.shortCircuitCurrentQ(atShortCircuit);
  figures.Isc = toDouble(Isc, "Isc");
  figures.Rsc = toDouble(diode.Rs() + 1 / atShortCircuit.conductance, "Rsc");
  const Quad Voc = diode.openCircuitVoltageQ(atOpenCircuit);
  figures.Voc = toDouble(Voc, "Voc");
  figures.Roc = toDouble(diode.Rs() + 1 / atOpenCircuit.conductance, "Roc");
  // I(Vd) subtracts terms of about IL: where they cancel beyond the digits the exponential
  // has less the double's 17 (a shunt far below Rs: Imax ≈ −IL·Rsh/Rs), Imax has no double's
  // accuracy left. The maximum-power point is found with the double-double exponential (31
  // digits) and, where its terms cancel beyond 13 digits, again in binary128 (34).
  const auto largestTerm = [&](const SingleDiode::Junction& at) {
    return diode.IL() + (at.diode < 0 ? -at.diode : at.diode) + (at.line < 0 ? -at.line : at.line);
  };
  const Quad VdAtShortCircuit = -diode.Rs() * Isc;
  MaximumPower maximum = maximumPowerJunction(diode, VdAtShortCircuit, Voc, true);
  Quad terms = largestTerm(maximum.at);
  if (!(terms < Quad(1e13) * -maximum.at.current)) {
    maximum = maximumPowerJunction(diode, VdAtShortCircuit, Voc, false);
    terms = largestTerm(maximum.at);
  }
  const Quad Imax = maximum.at.current;
  if (!(terms < Quad(1e16) * -Imax)) {
    throw ModelError("最大電力点の電流が桁落ちで求まりません (Rsh が Rs に比べて小さすぎます)");
  }
  const Quad Vmax = maximum.Vd + diode.Rs() * Imax;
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

#pragma once

#include <boost/multiprecision/cpp_bin_float.hpp>

#include "conditions/datasheet.h"
#include "model/cell.h"
#include "model/operating_conditions.h"

/// @brief Datasheets made from known CEC parameters in 50 digits: the curve's three points by
/// Newton's method and bisection, the temperature coefficients by central differences of the
/// law (h = 1e-12 K, an error near 1e-24), independent of the solver's own derivatives.
namespace reference {

using Real50 = boost::multiprecision::cpp_bin_float_50;

struct LawCurve {
  Real50 IL, Io, a, Rs, Gsh;

  /// The CEC law at T with the photocurrent's slope `slope` [A/K].
  static LawCurve at(const conditions::CecParameters& p, Real50 slope, Real50 T) {
    const model::DeSotoLaw law;
    const Real50 Tref = model::standardTemperature;
    const Real50 kq = Real50(model::boltzmannConstant) / model::elementaryCharge;
    const Real50 Eg = Real50(law.EgRef) * (1 + Real50(law.dEgdT) * (T - Tref));
    return {
        Real50(p.ILRef) + slope * (T - Tref),
        Real50(p.IoRef) * pow(T / Tref, 3) * exp(Real50(law.EgRef) / (kq * Tref) - Eg / (kq * T)),
        Real50(p.aRef) * T / Tref, Real50(p.Rs), 1 / Real50(p.RshRef)};
  }
  Real50 junctionCurrent(const Real50& Vd) const { return IL - Io * expm1(Vd / a) - Vd * Gsh; }
  Real50 conductance(const Real50& Vd) const { return Io * exp(Vd / a) / a + Gsh; }

  Real50 shortCircuit() const {
    Real50 I = IL;
    for (int step = 0; step < 100; ++step) {
      const Real50 change = (junctionCurrent(Rs * I) - I) / (1 + Rs * conductance(Rs * I));
      I += change;
      if (abs(change) < Real50("1e-48") * abs(I)) break;
    }
    return I;
  }
  Real50 openCircuit() const {
    Real50 V = a * log(IL / Io);
    for (int step = 0; step < 100; ++step) {
      const Real50 change = junctionCurrent(V) / conductance(V);
      V += change;
      if (abs(change) < Real50("1e-48") * abs(V)) break;
    }
    return V;
  }
  /// The maximum-power point's (Vmp, Imp) by bisection in the junction voltage on
  /// dP/dVd = I·(1 + Rs·g) − g·(Vd − Rs·I).
  std::pair<Real50, Real50> maximumPower() const {
    Real50 low = Rs * shortCircuit(), high = openCircuit();
    for (int step = 0; step < 180; ++step) {
      const Real50 Vd = (low + high) / 2;
      const Real50 I = junctionCurrent(Vd), g = conductance(Vd);
      (I * (1 + Rs * g) - g * (Vd - Rs * I) > 0 ? low : high) = Vd;
    }
    const Real50 I = junctionCurrent(low);
    return {low - Rs * I, I};
  }
};

/// The datasheet of known parameters, each value rounded to double. For the CEC law the
/// datasheet's αsc is the device's own dIsc/dT, which depends on αsc through the photocurrent's
/// slope αsc·(1 − Adjust/100): dIsc/dT is linear in that slope, A·slope + B.
inline conditions::Datasheet datasheetOf(const conditions::CecParameters& p, double cells,
                                         double deSotoAlpha, conditions::DatasheetLaw law) {
  const Real50 Tref = model::standardTemperature, h("1e-12");
  auto iscSlope = [&](const Real50& slope) {
    return (LawCurve::at(p, slope, Tref + h).shortCircuit() -
            LawCurve::at(p, slope, Tref - h).shortCircuit()) /
           (2 * h);
  };
  Real50 alpha = deSotoAlpha;
  if (law == conditions::DatasheetLaw::cec) {
    const Real50 B = iscSlope(0), A = iscSlope(1) - B;
    alpha = B / (1 - (1 - Real50(p.adjust) / 100) * A);
  }
  const Real50 slope =
      law == conditions::DatasheetLaw::cec ? alpha * (1 - Real50(p.adjust) / 100) : alpha;
  const Real50 beta = (LawCurve::at(p, slope, Tref + h).openCircuit() -
                       LawCurve::at(p, slope, Tref - h).openCircuit()) /
                      (2 * h);
  const LawCurve stc = LawCurve::at(p, slope, Tref);
  const auto [Vmp, Imp] = stc.maximumPower();
  return {double(stc.shortCircuit()),
          double(stc.openCircuit()),
          double(Imp),
          double(Vmp),
          double(alpha),
          double(beta),
          cells};
}

}  // namespace reference

#include <algorithm>
#include <cmath>
#include <limits>

#include "datasheet.h"
#include "datasheet_equations.h"

namespace conditions {
namespace {

using equations::Extended;

Extended magnitude(Extended x) { return x < 0 ? -x : x; }

/// The curve of the parameters in extended precision, in the generator convention:
///     F(V, I) = IL − Io·(exp(Vd/a) − 1) − Vd/Rsh − I,   Vd = V + Rs·I
struct Curve {
  Extended IL, Io, a, Rs, Gsh;
  /// A Newton step this small (relative) ends a solve: a few units of the last place.
  static constexpr Extended settled = 16 * std::numeric_limits<Extended>::epsilon();

  Extended diode(Extended Vd) const { return Io * std::exp(Vd / a); }  // Io·exp(Vd/a)
  Extended residual(Extended V, Extended I) const {
    const Extended Vd = V + Rs * I;
    return IL - Io * std::expm1(Vd / a) - Vd * Gsh - I;
  }
  /// g = Io·exp(Vd/a)/a + 1/Rsh, the junction's conductance
  Extended conductance(Extended Vd) const { return diode(Vd) / a + Gsh; }

  /// I(V) by Newton's method from a start near it: dF/dI = −(1 + Rs·g).
  Extended current(Extended V, Extended I) const {
    for (int step = 0; step < 40; ++step) {
      const Extended change = residual(V, I) / (1 + Rs * conductance(V + Rs * I));
      I += change;
      if (!(magnitude(change) > settled * magnitude(I))) break;
    }
    return I;
  }
  /// V(I) likewise: dF/dV = −g.
  Extended voltage(Extended I, Extended V) const {
    for (int step = 0; step < 40; ++step) {
      const Extended change = residual(V, I) / conductance(V + Rs * I);
      V += change;
      if (!(magnitude(change) > settled * magnitude(V))) break;
    }
    return V;
  }
};

}  // namespace

double datasheetResiduals(const Datasheet& d, const CecParameters& p, DatasheetLaw law) {
  const Curve curve{p.ILRef, p.IoRef, p.aRef, p.Rs, 1 / Extended(p.RshRef)};
  const Extended T = model::standardTemperature;
  const Extended ioSlope = equations::saturationSlope<Extended>();
  const Extended ilSlope = Extended(d.alphaSc) * (1 - Extended(p.adjust) / 100);

  const Extended Isc = curve.current(0, d.Isc);
  const Extended Voc = curve.voltage(0, d.Voc);
  const Extended Imp = curve.current(d.Vmp, d.Imp);
  // dI/dV = −g/(1 + Rs·g) along the curve
  const Extended gmp = curve.conductance(d.Vmp + curve.Rs * Imp);
  const Extended power = Imp - Extended(d.Vmp) * gmp / (1 + curve.Rs * gmp);

  // Differentiating F(Voc, 0) = 0 and F(0, Isc) = 0 in T with a ∝ T and Io'/Io = ioSlope:
  const Extended oc = curve.diode(Voc);
  const Extended dVocdT =
      (ilSlope - ioSlope * (oc - curve.Io) + oc * Voc / (curve.a * T)) / (oc / curve.a + curve.Gsh);
  const Extended VdShort = curve.Rs * Isc;
  const Extended sc = curve.diode(VdShort);
  const Extended dIscdT = (ilSlope - ioSlope * (sc - curve.Io) + sc * VdShort / (curve.a * T)) /
                          (1 + curve.Rs * curve.conductance(VdShort));

  Extended worst = 0;
  auto note = [&](Extended value, double reference) {
    const Extended relative = magnitude(value / Extended(reference));
    worst = (relative > worst || relative != relative) ? relative : worst;
  };
  note(Isc - d.Isc, d.Isc);
  note(Voc - d.Voc, d.Voc);
  note(Imp - d.Imp, d.Imp);
  note(power, d.Imp);
  note(dVocdT - d.betaVoc, d.betaVoc);
  if (law == DatasheetLaw::cec) note(dIscdT - d.alphaSc, d.alphaSc);
  return static_cast<double>(worst);
}

}  // namespace conditions

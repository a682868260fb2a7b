#pragma once

#include <boost/multiprecision/cpp_bin_float.hpp>

#include "model/cell.h"
#include "model/lambert_start.h"

/// @brief The single-diode model in 50 significant digits: the reference that the exact model
/// and the fit are measured against, and the source of exact synthetic curves.
///
/// Independent of model/'s refinement: plain Newton iterations in cpp_bin_float_50, from the
/// Lambert W starts, to the last digit; the maximum-power point by bisection.
namespace reference {

using Real = boost::multiprecision::cpp_bin_float_50;

struct Terms {
  Real IL, Io, a, Rs, Rsh;
  explicit Terms(const model::CellParameters& c)
      : IL(Real(c.Jph) * c.S),
        Io(Real(c.Jo) * c.S),
        a(Real(c.n) * model::boltzmannConstant * c.T / model::elementaryCharge),
        Rs(c.Rs),
        Rsh(c.Rsh) {}
  model::DiodeTerms doubles() const {
    return {double(IL), double(Io), double(a), double(Rs), double(Rsh)};
  }
  /// I as an explicit function of the junction voltage, and its conductance dI/dVd.
  Real currentAt(const Real& Vd) const {
    return Io * boost::multiprecision::expm1(Vd / a) - IL + Vd / Rsh;
  }
  Real conductanceAt(const Real& Vd) const { return Io * exp(Vd / a) / a + 1 / Rsh; }
};

inline bool converged(const Real& change, const Real& value) {
  return abs(change) <= Real("1e-45") * abs(value) || change == 0;
}

inline Real current(const Terms& t, const Real& V) {
  Real I = model::lambertCurrent(t.doubles(), double(V));
  for (int step = 0; step < 200; ++step) {
    const Real Vd = V - t.Rs * I;
    const Real change = (t.currentAt(Vd) - I) / (1 + t.Rs * t.conductanceAt(Vd));
    I += change;
    if (converged(change, I) || abs(change) < Real("1e-60")) break;
  }
  return I;
}

inline Real voltage(const Terms& t, const Real& I) {
  Real V = model::lambertVoltage(t.doubles(), double(I));
  for (int step = 0; step < 200; ++step) {
    const Real change = (t.currentAt(V - t.Rs * I) - I) / t.conductanceAt(V - t.Rs * I);
    V -= change;
    if (converged(change, V) || abs(change) < Real("1e-60")) break;
  }
  return V;
}

struct Figures {
  Real Voc, Isc, Pmax, Vmax, Imax, FF, Eta, Roc, Rsc;
};

/// The figures of a cell with a power quadrant (Jph·S > 0).
inline Figures figures(const model::CellParameters& cell) {
  const Terms t(cell);
  Figures f;
  f.Isc = current(t, 0);
  f.Rsc = t.Rs + 1 / t.conductanceAt(-t.Rs * f.Isc);
  f.Voc = voltage(t, 0);
  f.Roc = t.Rs + 1 / t.conductanceAt(f.Voc);
  // d(V·I)/dV = 0 in the junction voltage: I + g·(Vd + 2·Rs·I) = 0, negative at short circuit.
  Real low = -t.Rs * f.Isc, high = f.Voc;
  for (int step = 0; step < 180; ++step) {
    const Real middle = (low + high) / 2;
    const Real I = t.currentAt(middle);
    (I + t.conductanceAt(middle) * (middle + 2 * t.Rs * I) < 0 ? low : high) = middle;
  }
  const Real Vd = (low + high) / 2;
  f.Imax = t.currentAt(Vd);
  f.Vmax = Vd + t.Rs * f.Imax;
  f.Pmax = -f.Vmax * f.Imax;
  f.FF = f.Pmax / (-f.Isc * f.Voc);
  f.Eta = f.Pmax / (Real(model::inputPowerDensity) * cell.S);
  return f;
}

}  // namespace reference

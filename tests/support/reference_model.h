#pragma once

#include <boost/multiprecision/cpp_bin_float.hpp>

#include <array>
#include <limits>
#include <optional>
#include <stdexcept>

#include "model/cell.h"
#include "model/figures.h"

/// @brief The single-diode model in 50 significant digits: the reference that the exact model
/// and the fit are measured against, and the source of exact synthetic curves.
///
/// Independent of model/: every solution by bisection in cpp_bin_float_50, to the last digit,
/// from a bracket of its own.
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
  /// I as an explicit function of the junction voltage, and its conductance dI/dVd.
  Real currentAt(const Real& Vd) const {
    const Real line = Vd / Rsh - IL;
    return Io == 0 ? line : Io * boost::multiprecision::expm1(Vd / a) + line;  // not 0·∞
  }
  Real conductanceAt(const Real& Vd) const {
    return Io == 0 ? 1 / Rsh : Io * exp(Vd / a) / a + 1 / Rsh;
  }
};

/// The implicit equation F(V, I) = Io·(exp((V − Rs·I)/a) − 1) − IL + (V − Rs·I)/Rsh − I,
/// decreasing in I and increasing in V.
inline Real implicitEquation(const Terms& t, const Real& V, const Real& I) {
  return t.currentAt(V - t.Rs * I) - I;
}

/// The root of f, increasing when `rising`, found by widening [−1, 1] a thousandfold at a time
/// until it holds a sign change, then halving it until no middle lies between its ends (about
/// 166 bits). Shares nothing with the model's solver, not even a start. A root beyond ±1e600,
/// far beyond any double, is given as ±infinity. Throws when the halving does not end: the
/// reference never answers unconverged.
template <class Function>
Real bisectedRoot(const Function& f, bool rising) {
  const auto below = [&](const Real& x) { return rising ? f(x) < 0 : f(x) > 0; };
  Real low = -1, high = 1;
  for (int widening = 0; below(high); ++widening) {
    if (widening == 200) return std::numeric_limits<Real>::infinity();
    high *= 1000;
  }
  for (int widening = 0; !below(low); ++widening) {
    if (widening == 200) return -std::numeric_limits<Real>::infinity();
    low *= 1000;
  }
  for (int halving = 0; halving < 20000; ++halving) {
    const Real middle = (low + high) / 2;
    if (middle <= low || middle >= high) return middle;
    const Real value = f(middle);
    if (value == 0) return middle;
    ((rising ? value < 0 : value > 0) ? low : high) = middle;
  }
  throw std::runtime_error("reference: the bisection did not end");
}

/// I(V) [A].
inline Real current(const Terms& t, const Real& V) {
  return bisectedRoot([&](const Real& I) { return implicitEquation(t, V, I); }, false);
}

/// V(I) [V].
inline Real voltage(const Terms& t, const Real& I) {
  return bisectedRoot([&](const Real& V) { return implicitEquation(t, V, I); }, true);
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

/// The model's nine figures beside the reference's, by name, for the tables that compare them.
struct FigurePair {
  const char* name;
  std::optional<double> value;
  Real exact;
};
inline std::array<FigurePair, 9> figurePairs(const model::CellFigures& f, const Figures& r) {
  return {{{"Voc", f.Voc, r.Voc},
           {"Isc", f.Isc, r.Isc},
           {"Pmax", f.Pmax, r.Pmax},
           {"Vmax", f.Vmax, r.Vmax},
           {"Imax", f.Imax, r.Imax},
           {"FF", f.FF, r.FF},
           {"Eta", f.Eta, r.Eta},
           {"Roc", f.Roc, r.Roc},
           {"Rsc", f.Rsc, r.Rsc}}};
}

}  // namespace reference

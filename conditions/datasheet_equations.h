#pragma once

#include <cmath>

#include "datasheet.h"

/// @brief The datasheet's conditions reduced to two unknowns, a_ref and Rs, in double (for the
/// search) and in x87 extended precision (64-bit significands, for the last steps and the
/// check: a binary128 exponential costs some 2 µs, an extended one a few ns).
///
/// For a given a and Rs the three points on the curve are linear in Io, 1/Rsh and IL:
///     Isc = IL − Io·(exp(Isc·Rs/a) − 1) − Isc·Rs/Rsh
///     0   = IL − Io·(exp(Voc/a) − 1) − Voc/Rsh
///     Imp = IL − Io·(exp(Vdm/a) − 1) − Vdm/Rsh,   Vdm = Vmp + Imp·Rs
/// Subtracting the second from the others leaves two equations in Io·exp(Voc/a) and 1/Rsh,
/// whose exponentials, exp((x − Voc)/a) ≤ 1, cannot overflow. The two conditions left are the
/// residuals the search drives to zero:
///     dP/dV = 0 at the maximum-power point:  Imp − g·(Vmp − Rs·Imp) = 0,
///         g = Io·exp(Vdm/a)/a + 1/Rsh (the junction's conductance there)
///     dVoc/dT = βVoc:  dVoc/dT = (IL' − Io'·(exp(Voc/a) − 1) + Io·exp(Voc/a)·Voc/(a·T))
///                                / (Io·exp(Voc/a)/a + 1/Rsh)
/// with a ∝ T, Io'/Io = 3/T + EgRef·(1 − dEgdT·T)/(k'·T²) at T = T_ref and IL' the photocurrent's
/// temperature coefficient: αsc for the De Soto law; for the CEC law the one that makes
/// dIsc/dT = αsc, from the short circuit's own equation:
///     IL' = αsc·(1 + Rs·g_sc) + Io'·(exp(Isc·Rs/a) − 1) − Io·exp(Isc·Rs/a)·Isc·Rs/(a·T),
///     g_sc = Io·exp(Isc·Rs/a)/a + 1/Rsh
namespace conditions::equations {

using Extended = long double;

inline double exponential(double x) { return std::exp(x); }
inline Extended exponential(Extended x) { return std::exp(x); }

/// k'·T_ref [V], the thermal voltage of one cell at 25 °C, with the program's constants.
inline double cellThermalVoltage() {
  return model::boltzmannConstant * model::standardTemperature / model::elementaryCharge;
}

/// Io'/Io at T_ref [1/K], for the De Soto law's default band gap.
template <typename Real>
Real saturationSlope() {
  const model::DeSotoLaw law;
  const Real T = model::standardTemperature;
  const Real kq = Real(model::boltzmannConstant) / Real(model::elementaryCharge);
  return 3 / T + Real(law.EgRef) * (1 - Real(law.dEgdT) * T) / (kq * T * T);
}

/// Everything that follows from a and Rs.
template <typename Real>
struct Reduced {
  Real Io, Gsh, IL;        ///< [A], [S], [A]; Gsh = 1/Rsh
  Real photocurrentSlope;  ///< IL' [A/K]
  Real powerResidual;      ///< (Imp − g·(Vmp − Rs·Imp))/Imp
  Real betaResidual;       ///< (dVoc/dT − βVoc)/|βVoc|
};

template <typename Real>
Reduced<Real> reduce(const Datasheet& d, DatasheetLaw law, Real a, Real Rs) {
  const Real Isc = d.Isc, Voc = d.Voc, Imp = d.Imp, Vmp = d.Vmp, T = model::standardTemperature;
  const Real Vdm = Vmp + Imp * Rs;
  const Real shortRatio = exponential((Isc * Rs - Voc) / a);  // exp(Isc·Rs/a)/exp(Voc/a)
  const Real powerRatio = exponential((Vdm - Voc) / a);       // exp(Vdm/a)/exp(Voc/a)
  // IoV·(1 − shortRatio) + Gsh·(Voc − Isc·Rs) = Isc,  IoV·(1 − powerRatio) + Gsh·(Voc − Vdm) = Imp
  const Real a11 = 1 - shortRatio, a12 = Voc - Isc * Rs, a21 = 1 - powerRatio, a22 = Voc - Vdm;
  const Real determinant = a11 * a22 - a12 * a21;
  const Real IoV = (Isc * a22 - a12 * Imp) / determinant;  // Io·exp(Voc/a)
  Reduced<Real> r;
  r.Gsh = (a11 * Imp - a21 * Isc) / determinant;
  r.Io = IoV * exponential(-Voc / a);
  r.IL = IoV - r.Io + r.Gsh * Voc;

  const Real g = IoV * powerRatio / a + r.Gsh;
  r.powerResidual = (Imp - g * (Vmp - Rs * Imp)) / Imp;

  const Real ioSlope = saturationSlope<Real>();  // Io'/Io
  const Real alpha = d.alphaSc;
  if (law == DatasheetLaw::deSoto) {
    r.photocurrentSlope = alpha;
  } else {
    const Real shortDiode = IoV * shortRatio;  // Io·exp(Isc·Rs/a)
    const Real shortConductance = shortDiode / a + r.Gsh;
    r.photocurrentSlope = alpha * (1 + Rs * shortConductance) + ioSlope * (shortDiode - r.Io) -
                          shortDiode * Isc * Rs / (a * T);
  }
  const Real dVocdT =
      (r.photocurrentSlope - ioSlope * (IoV - r.Io) + IoV * Voc / (a * T)) / (IoV / a + r.Gsh);
  const Real beta = d.betaVoc;
  r.betaResidual = (dVocdT - beta) / (beta < 0 ? -beta : beta);
  return r;
}

}  // namespace conditions::equations

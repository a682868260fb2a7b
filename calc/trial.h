#pragma once

#include "cell_model.h"
#include "checked_float.h"
#include "working_values.h"

namespace calc {

/// Evaluates the model for the trial current w.I at the voltage w.V, stores the junction
/// voltage Vd and the diode current Id, and returns d = I − Icalc, each step rounded to double
/// and checked, left to right as written:
///   Vd = V − Rs × I
///   argument = (q × Vd) / (n × k × T)
///   Id = (exp(argument) − 1) × Io
///   Icalc = Id − Jph × S + Vd / Rsh
inline double trialDifference(WorkingValues& w) {
  using namespace checked;
  w.Vd = sub(w.V, mul(w.Rs, w.I));
  const double qVd = mul(model::q, w.Vd);
  const double nkT = mul(mul(w.n, model::k), w.T);
  const double argument = div(qVd, nkT);
  w.Id = mul(sub(model::exponential(argument), 1), w.Io);
  const double photocurrent = mul(w.Jph, w.S);
  const double diodeMinusPhoto = sub(w.Id, photocurrent);
  const double shuntCurrent = div(w.Vd, w.Rsh);
  const double Icalc = add(diodeMinusPhoto, shuntCurrent);
  return sub(w.I, Icalc);
}

}  // namespace calc

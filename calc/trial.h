#pragma once

#include <cmath>

#include "cell_model.h"
#include "checked_float.h"
#include "working_values.h"

namespace calc {

/// What a trial reads of the run: the inputs, as the window's working values hold them.
struct TrialInputs {
  double Rs, n, T, Io, Jph, S, Rsh;
};

/// IEEE arithmetic as it is: an overflow or an invalid operation leaves a non-finite value.
struct PlainArithmetic {
  static double add(double a, double b) { return a + b; }
  static double sub(double a, double b) { return a - b; }
  static double mul(double a, double b) { return a * b; }
  static double div(double a, double b) { return a / b; }
};

/// The run's arithmetic: each operation raises its own floating-point error (checked_float.h).
struct CheckedArithmetic {
  static double add(double a, double b) { return checked::add(a, b); }
  static double sub(double a, double b) { return checked::sub(a, b); }
  static double mul(double a, double b) { return checked::mul(a, b); }
  static double div(double a, double b) { return checked::div(a, b); }
};

/// The model for the trial current I at the voltage V, each step rounded to double in the
/// arithmetic `Ops`, left to right as written, and stored into `steps` (members Vd, arg, Id,
/// A, B, Icalc) as soon as it is computed, so that a step that raises leaves the ones before
/// it stored:
///   Vd    = V − Rs × I
///   arg   = (q × Vd) / (n × k × T)
///   Id    = (exp(arg) − 1) × Io
///   A     = Id − Jph × S
///   B     = Vd / Rsh
///   Icalc = A + B
/// Returns d = I − Icalc. Forced inline: it is the body of the literal sweep's 151 million
/// trials, and out of line it took that sweep 2.6 times as long.
template <class Ops, class Steps>
[[gnu::always_inline]] inline double trialDifference(const TrialInputs& in, double V, double I,
                                                     Steps& steps) {
  steps.Vd = Ops::sub(V, Ops::mul(in.Rs, I));
  const double qVd = Ops::mul(model::q, steps.Vd);
  const double nkT = Ops::mul(Ops::mul(in.n, model::k), in.T);
  steps.arg = Ops::div(qVd, nkT);
  steps.Id = Ops::mul(Ops::sub(model::exponential(steps.arg), 1), in.Io);
  const double photocurrent = Ops::mul(in.Jph, in.S);
  steps.A = Ops::sub(steps.Id, photocurrent);
  steps.B = Ops::div(steps.Vd, in.Rsh);
  steps.Icalc = Ops::add(steps.A, steps.B);
  return Ops::sub(I, steps.Icalc);
}

inline TrialInputs trialInputs(const WorkingValues& w) {
  return {w.Rs, w.n, w.T, w.Io, w.Jph, w.S, w.Rsh};
}

/// The run's own trial for w.I at w.V, checked: stores Vd and Id into the working values and
/// returns d.
inline double trialDifference(WorkingValues& w) {
  struct {
    double& Vd;
    double& Id;
    double arg, A, B, Icalc;
  } steps{w.Vd, w.Id, 0, 0, 0, 0};
  return trialDifference<CheckedArithmetic>(trialInputs(w), w.V, w.I, steps);
}

}  // namespace calc

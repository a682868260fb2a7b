#pragma once

#include "cell.h"
#include "lambert_w_solutions.h"
#include "quad.h"

namespace model {

/// @brief One cell's curve: the terminal current at a voltage and the voltage at a current,
/// exact to the double.
///
/// Each solution solves the implicit equation
///     F(V, I) = Io·(exp((V − Rs·I)/a) − 1) − IL + (V − Rs·I)/Rsh − I = 0
/// in the junction voltage Vd = V − Rs·I, where the curve is explicit, in binary128
/// arithmetic: Newton's method from the Lambert W form (lambert_w_solutions.h), inside a bracket of
/// Vd that the equation's bounds give (a step that would leave it bisects it instead, so that
/// a poor start, as for V ≳ a/ε or a subnormal Io, cannot overshoot into an overflow), until
/// the error its last step leaves, F''/|F'| times the step's square, is below 1e-19 of the
/// result (from a W start that is one step); then rounded to double.
/// Accuracy: within one ulp of the true solution (correctly rounded but for results within
/// about 1e-19 relative of a rounding boundary), except where the result is the difference of
/// far larger terms: a current near open circuit is within about 1e-32·(|IL| + Io·|exp − 1| +
/// |Vd|/Rsh) of the true one, a voltage near 0 V within 1e-32·(|Vd| + Rs·|I|). Measured against a
/// 50-digit bisection reference in tests/model.
class SingleDiode {
 public:
  /// Throws ModelError when `cell` lies outside the model's domain (checkDomain).
  explicit SingleDiode(const CellParameters& cell);

  /// I(V) [A] for any finite V [V]. Throws ModelError when the current is beyond a double.
  /// I(V) is exactly 0 where V = 0 and IL = 0.
  double current(double V) const;
  /// V(I) [V] for any finite I [A]. Throws ModelError when the voltage is beyond a double.
  double voltage(double I) const;

  /// The same solutions before rounding, for figures derived from them.
  Quad currentQ(Quad V) const;
  Quad voltageQ(Quad I) const;

  /// The cell at the junction voltage Vd = V − Rs·I, where the curve is explicit.
  struct Junction {
    Quad current;      ///< the terminal current Io·(exp(Vd/a) − 1) − IL + Vd/Rsh [A]
    Quad conductance;  ///< g = dI/dVd = Io·exp(Vd/a)/a + 1/Rsh [S]; dV/dI = Rs + 1/g
    Quad diode;        ///< the diode's share Io·(exp(Vd/a) − 1) [A]
    Quad line;         ///< the shunt's share Vd/Rsh [A]
  };
  /// Both from one binary128 exponential, the costly part of every refinement step.
  Junction junction(Quad Vd) const;
  /// The same with the exponential to about 1e-31 relative (quad_exponential.h), several times
  /// cheaper: for what sums terms of one sign (the conductance) or stays far from the current's
  /// zero (the maximum-power point), never for a current near 0, whose cancelling terms need
  /// binary128's every digit.
  Junction nearJunction(Quad Vd) const;

  const DiodeTerms& terms() const { return terms_; }
  Quad IL() const { return IL_; }
  Quad Io() const { return Io_; }
  Quad a() const { return a_; }
  Quad Rs() const { return Rs_; }
  Quad Rsh() const { return Rsh_; }

 private:
  /// Whether the W start, in double, may lie far from the root for a solution near voltage V.
  bool startMayBeFar(double start, Quad V) const;

  DiodeTerms terms_;  // in double, for the starting points
  Quad IL_, Io_, a_, Rs_, Rsh_;
  Quad inverseRsh_, inverseRs_, seriesShare_;  ///< 1/Rsh, 1/Rs (0 without Rs), 1/(1 + Rs/Rsh)
};

/// Rounds to double; throws ModelError with `what` when the value is beyond a double.
double toDouble(Quad value, const char* what);

}  // namespace model

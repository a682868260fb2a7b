#pragma once

#include <optional>

#include "cell.h"
#include "double_double.h"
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
    Quad growth;       ///< Io·exp(Vd/a) [A]: the diode's share plus Io, a times its conductance
  };
  /// Both from one binary128 exponential, the costly part of every refinement step.
  Junction junction(Quad Vd) const;
  /// The same with the exponential to about 1e-31 relative (quad_exponential.h), several times
  /// cheaper: for what sums terms of one sign (the conductance) or stays far from the current's
  /// zero (the maximum-power point), never for a current near 0, whose cancelling terms need
  /// binary128's every digit.
  Junction nearJunction(Quad Vd) const;
  /// nearJunction where `near`, else junction.
  Junction evaluate(Quad Vd, bool near) const { return near ? nearJunction(Vd) : junction(Vd); }
  /// The junction at `to` from `at`, the one at `from`, without a new exponential: exp(t),
  /// t = (to − from)/a, by its series to the cube. Each share is as accurate as `at`'s, plus
  /// t⁴/24 ≤ 5e-34 of Io·exp(Vd/a) where canShift allows the move.
  Junction shiftedJunction(const Junction& at, Quad from, Quad to) const;
  /// Whether |to − from| ≤ 1e-8·a, so that shiftedJunction holds.
  bool canShift(Quad from, Quad to) const;

  /// I(0) and V(0) of a cell with IL > 0, as currentQ and voltageQ solve them, with nearJunction's
  /// exponential, and the junction at each solution in `at` (dV/dI = Rs + 1/g there). Its
  /// relative error ε ≈ 1e-31 is enough for both: their junction voltages are ≥ 0, where
  /// the diode's share, and so the evaluation's error, is at most ε·Io·exp(Vd/a) = ε·a·(g − 1/Rsh),
  /// which moves the root by at most ε·min(a, e·Vd) and I(0) = −Vd/Rs by a few ε relative; at V(0)
  /// the root is the voltage itself. Where hasDoubleDoubleJunction() and the step from the W
  /// start leaves an error within the same bound, that one step is taken in double-double
  /// (nearJunction2, ε ≈ 1e-30 with the argument's rounding), else the solution in binary128.
  Quad shortCircuitCurrentQ(Junction& at) const;
  Quad openCircuitVoltageQ(Junction& at) const;

  /// The junction as nearJunction gives it, in double-double arithmetic throughout, each share
  /// to about 1e-30 of the terms it sums: for the figures' one Newton step, several times
  /// cheaper again.
  struct NearJunction {
    Double2 current, conductance, diode, line, growth;
  };
  /// Whether nearJunction2 and shiftedJunction2 hold: Rs > 0 and Io > 0, with IL and Io exact
  /// as double-doubles (their product's rounding no subnormal).
  bool hasDoubleDoubleJunction() const { return doubleDouble_; }
  NearJunction nearJunction2(Double2 Vd) const;
  /// shiftedJunction for a move of `step` (|step| ≤ 1e-8·a) from `from`.
  NearJunction shiftedJunction2(const NearJunction& at, Double2 from, Double2 step) const;
  /// 1/a as a double-double, where hasDoubleDoubleJunction().
  Double2 inverseA2() const { return inverseA2_; }
  /// The junction in binary128, to its rounding.
  static Junction inBinary128(const NearJunction& at);
  /// I(0) and V(0) by one Newton step in double-double from the start in double, and the
  /// junction at the solution in `at`, as shortCircuitCurrentQ and openCircuitVoltageQ take
  /// them; nothing where the cell has no double-double junction, the start may be far or the
  /// step leaves too large an error (they then solve in binary128).
  std::optional<Double2> shortCircuitCurrent2(NearJunction& at) const;
  std::optional<Double2> openCircuitVoltage2(NearJunction& at) const;

  const DiodeTerms& terms() const { return terms_; }
  Quad IL() const { return IL_; }
  Quad Io() const { return Io_; }
  Quad a() const { return a_; }
  Quad Rs() const { return Rs_; }
  Quad Rsh() const { return Rsh_; }

 private:
  /// Whether the W start, in double, may lie far from the root for a solution near voltage V.
  bool startMayBeFar(double start, Quad V) const;
  /// currentQ and voltageQ, with nearJunction's exponential where `near`; where `atSolution`
  /// is given, the junction at the solution goes there.
  Quad solveCurrent(Quad V, bool near, Junction* atSolution) const;
  Quad solveVoltage(Quad I, bool near, Junction* atSolution) const;
  /// The junction at `to` from `at`, the one at `from`: shifted where it may be, else anew.
  Junction landed(const Junction& at, Quad from, Quad to, bool near) const;

  DiodeTerms terms_;  // in double, for the starting points
  Quad IL_, Io_, a_, Rs_, Rsh_;
  Quad inverseRsh_, inverseRs_, seriesShare_;  ///< 1/Rsh, 1/Rs (0 without Rs), 1/(1 + Rs/Rsh)
  bool doubleDouble_ = false;                  ///< hasDoubleDoubleJunction()
  Double2 IL2_{}, Io2_{}, inverseA2_{}, inverseRsh2_{}, inverseRs2_{};  ///< as double-doubles
};

/// Rounds to double; throws ModelError with `what` when the value is beyond a double.
double toDouble(Quad value, const char* what);

}  // namespace model

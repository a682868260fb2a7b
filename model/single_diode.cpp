#include "single_diode.h"

#include <cmath>
#include <string>

#include "model_error.h"

namespace model {
namespace {

Quad magnitude(Quad x) { return x < 0 ? -x : x; }

/// Newton iterations after which a solution is taken as converged or given up: a start from the
/// W form needs one or two, a start from the large-Rsh limit a handful.
constexpr int maxNewtonSteps = 60;
/// A solution is taken once its error is at most this share of it: far below an ulp.
constexpr double convergedStep = 1e-19;
/// Where the result is near 0, steps end at binary128's rounding of the model's largest terms.
constexpr double roundingFloor = 1e-32;

/// The error left after a Newton step `change` on a convex function whose F''/|F'| is
/// `curvature`: half of curvature·change² in the quadratic regime, doubled here for the change
/// of F'' across the step.
Quad remainingError(Quad change, Quad curvature) { return magnitude(curvature) * change * change; }

}  // namespace

double toDouble(Quad value, const char* what) {
  const double rounded = static_cast<double>(value);
  if (!std::isfinite(rounded)) throw ModelError(std::string(what) + " が double の範囲を超えます");
  return rounded;
}

SingleDiode::SingleDiode(const CellParameters& cell) {
  if (std::string problem = checkDomain(cell); !problem.empty()) throw ModelError(problem);
  terms_ = {cell.Jph * cell.S, cell.Jo * cell.S,
            cell.n * boltzmannConstant * cell.T / elementaryCharge, cell.Rs, cell.Rsh};
  IL_ = Quad(cell.Jph) * Quad(cell.S);  // exact: a product of two doubles fits in 113 bits
  Io_ = Quad(cell.Jo) * Quad(cell.S);
  a_ = Quad(cell.n) * Quad(boltzmannConstant) * Quad(cell.T) / Quad(elementaryCharge);
  Rs_ = cell.Rs;
  Rsh_ = cell.Rsh;
}

// Without a diode (Io = 0) the exponential is left out: it may overflow even binary128.
SingleDiode::Junction SingleDiode::junction(Quad Vd) const {
  const Quad line = Vd / Rsh_;
  if (Io_ == 0) return {line - IL_, 1 / Rsh_};
  // exp(x) − 1 and exp(x) from whichever of the two is accurate: for x ≥ −1 adding 1 to
  // expm1 costs at most an ulp of exp, below −1 subtracting 1 from exp costs at most one of
  // exp − 1.
  const Quad x = Vd / a_;
  Quad growth, growthLessOne;
  if (x >= -1) {
    growthLessOne = expm1q(x);
    growth = growthLessOne + 1;
  } else {
    growth = expq(x);
    growthLessOne = growth - 1;
  }
  return {Io_ * growthLessOne - IL_ + line, Io_ * growth / a_ + 1 / Rsh_};
}

Quad SingleDiode::currentQ(Quad V) const {
  Quad I = lambertCurrent(terms_, static_cast<double>(V));
  if (!(magnitude(I) < Quad(1e308))) I = (V - IL_ * Rsh_) / (Rsh_ + Rs_);  // the line Io = 0
  const Quad currentFloor = roundingFloor * (magnitude(IL_) + Io_ + magnitude(V) / Rsh_);
  for (int step = 0; step < maxNewtonSteps; ++step) {
    const Junction at = junction(V - Rs_ * I);
    // dF/dI = −(1 + Rs·g)
    const Quad change = (at.current - I) / (1 + Rs_ * at.conductance);
    I += change;
    // F''/|F'|, F'' = Rs²·(g − 1/Rsh)/a
    const Quad curvature =
        Rs_ * Rs_ * (at.conductance - 1 / Rsh_) / (a_ * (1 + Rs_ * at.conductance));
    if (!(remainingError(change, curvature) > convergedStep * magnitude(I) + currentFloor)) break;
  }
  return I;
}

Quad SingleDiode::voltageQ(Quad I) const {
  Quad V = lambertVoltage(terms_, static_cast<double>(I));
  if (!(magnitude(V) < Quad(1e308))) V = (IL_ + I) * Rsh_ + I * Rs_;  // the line Io = 0
  const Quad voltageFloor =
      roundingFloor * (a_ + (magnitude(IL_) + Io_ + magnitude(I)) * (Rs_ + Rsh_));
  for (int step = 0; step < maxNewtonSteps; ++step) {
    const Junction at = junction(V - Rs_ * I);
    // dF/dV = g
    const Quad change = (at.current - I) / at.conductance;
    V -= change;
    // F''/|F'|, F'' = (g − 1/Rsh)/a
    const Quad curvature = (at.conductance - 1 / Rsh_) / (a_ * at.conductance);
    if (!(remainingError(change, curvature) > convergedStep * magnitude(V) + voltageFloor)) break;
  }
  return V;
}

double SingleDiode::current(double V) const { return toDouble(currentQ(V), "電流"); }

double SingleDiode::voltage(double I) const { return toDouble(voltageQ(I), "電圧"); }

}  // namespace model

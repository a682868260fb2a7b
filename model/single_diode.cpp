#include "single_diode.h"

#include <cmath>
#include <string>

#include "model_error.h"
#include "quad_exponential.h"

namespace model {
namespace {

Quad magnitude(Quad x) { return x < 0 ? -x : x; }

/// Steps after which a solution is taken as converged or given up: a start from the W form
/// needs one or two Newton steps, a start from the large-Rsh limit a handful; a start far off
/// (V ≳ a/ε) bisects its bracket, a step a halving: from the double range down to binary128's
/// resolution near zero that is at most about 2100 steps.
constexpr int maxSteps = 4000;
/// A solution is taken once its error is at most this share of it: far below an ulp.
constexpr double convergedStep = 1e-19;
/// Where the result is near 0, steps end at binary128's rounding of the model's largest terms.
constexpr double roundingFloor = 1e-32;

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
  inverseRsh_ = 1 / Rsh_;
  inverseRs_ = cell.Rs > 0 ? 1 / Rs_ : Quad(0);
  seriesShare_ = 1 / (1 + Rs_ / Rsh_);
  // IL and Io as double-doubles are exact where their products' errors are normal doubles.
  const auto exactProduct = [](double a, double b) {
    return a == 0 || b == 0 || (std::isfinite(a * b) && std::fabs(a * b) > 1e-290);
  };
  doubleDouble_ = cell.Rs > 0 && terms_.Io > 0 && exactProduct(cell.Jph, cell.S) &&
                  exactProduct(cell.Jo, cell.S) && std::isnormal(terms_.a) &&
                  std::isnormal(1 / terms_.a);
  if (doubleDouble_) {
    IL2_ = twoProduct(cell.Jph, cell.S);
    Io2_ = twoProduct(cell.Jo, cell.S);
    inverseA2_ = fromQuad(1 / a_);
    inverseRsh2_ = fromQuad(inverseRsh_);
    inverseRs2_ = fromQuad(inverseRs_);
  }
}

// Without a diode (Io = 0) the exponential is left out: it may overflow even binary128.
SingleDiode::Junction SingleDiode::junction(Quad Vd) const {
  const Quad line = Vd / Rsh_;
  if (Io_ == 0) return {line - IL_, inverseRsh_, 0, line, 0};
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
  const Quad diode = Io_ * growthLessOne, grown = Io_ * growth;
  return {diode - IL_ + line, grown / a_ + inverseRsh_, diode, line, grown};
}

SingleDiode::Junction SingleDiode::nearJunction(Quad Vd) const {
  const Quad line = Vd / Rsh_;
  if (Io_ == 0) return {line - IL_, inverseRsh_, 0, line, 0};
  const QuadGrowth growth = quadGrowth(Vd / a_);
  const Quad diode = Io_ * growth.lessOne, grown = Io_ * growth.exp;
  return {diode - IL_ + line, grown / a_ + inverseRsh_, diode, line, grown};
}

// exp(t) − 1 = t + t²/2 + t³/6 + …: Io·exp grows by Io·exp·(exp(t) − 1), and so does the diode's
// share.
SingleDiode::Junction SingleDiode::shiftedJunction(const Junction& at, Quad from, Quad to) const {
  static const Quad sixth = Quad(1) / 6;
  const Quad t = (to - from) / a_;
  const Quad rise = at.growth * (t * (1 + t * (Quad(0.5) + t * sixth)));
  const Quad line = to / Rsh_;
  const Quad diode = at.diode + rise, grown = at.growth + rise;
  return {diode - IL_ + line, grown / a_ + inverseRsh_, diode, line, grown};
}

namespace {

/// The junction's shares from the diode's, the line's and Io·exp(Vd/a), in double-double.
SingleDiode::NearJunction junctionOf(Double2 diode, Double2 line, Double2 grown, Double2 IL,
                                     Double2 inverseA, Double2 inverseRsh) {
  return {add(add(diode, negated(IL)), line), add(multiply(grown, inverseA), inverseRsh), diode,
          line, grown};
}

}  // namespace

SingleDiode::NearJunction SingleDiode::nearJunction2(Double2 Vd) const {
  const DoubleDoubleGrowth growth = doubleDoubleGrowth(multiply(Vd, inverseA2_));
  return junctionOf(multiply(Io2_, growth.lessOne), multiply(Vd, inverseRsh2_),
                    multiply(Io2_, growth.exp), IL2_, inverseA2_, inverseRsh2_);
}

// As shiftedJunction, the series' factor 1 + t/2 + t²/6 as the exact sum of 1 and a double,
// so that the rise keeps the growth's accuracy for any |t| ≤ 1e-8.
SingleDiode::NearJunction SingleDiode::shiftedJunction2(const NearJunction& at, Double2 from,
                                                        Double2 step) const {
  const Double2 t = multiply(step, inverseA2_);
  const Double2 rise = multiply(multiply(at.growth, t), twoSum(1, t.hi * (0.5 + t.hi * (1.0 / 6))));
  return junctionOf(add(at.diode, rise), multiply(add(from, step), inverseRsh2_),
                    add(at.growth, rise), IL2_, inverseA2_, inverseRsh2_);
}

SingleDiode::Junction SingleDiode::inBinary128(const NearJunction& at) {
  return {toQuad(at.current), toQuad(at.conductance), toQuad(at.diode), toQuad(at.line),
          toQuad(at.growth)};
}

bool SingleDiode::canShift(Quad from, Quad to) const {
  return magnitude(to - from) <= Quad(1e-8) * a_;
}

SingleDiode::Junction SingleDiode::landed(const Junction& at, Quad from, Quad to, bool near) const {
  return canShift(from, to) ? shiftedJunction(at, from, to) : evaluate(to, near);
}

namespace {

/// One evaluation of an increasing, convex function f of the junction voltage: f and f'.
struct RootStep {
  Quad value, slope;
};

/// Narrows [low, high] (f(low) ≤ 0 ≤ f(high)) by the evaluation at Vd and returns the next
/// point: the Newton step where it stays inside, else the bracket's middle (so that a poor
/// start cannot overshoot into an overflow). `newton` says which.
Quad nextJunctionVoltage(Quad Vd, const RootStep& at, Quad& low, Quad& high, bool& newton) {
  (at.value < 0 ? low : high) = Vd;
  const Quad next = Vd - at.value / at.slope;
  newton = next > low && next < high;
  return newton ? next : low + (high - low) / 2;
}

/// `value` within [low, high]; NaN gives low.
Quad clamped(Quad value, Quad low, Quad high) {
  return !(value >= low) ? low : !(value <= high) ? high : value;
}

}  // namespace

// In the junction voltage Vd, the curve is explicit; for a terminal voltage V the root of
//     G(Vd) = Vd + Rs·I(Vd) − V,   G' = 1 + Rs·g,   G''/G' = Rs·g'/(1 + Rs·g),  g' = (g − 1/Rsh)/a
// is increasing and convex, and lies in [min(0, (V + Rs·IL)/(1 + Rs/Rsh)),
// (V + Rs·(IL + Io))/(1 + Rs/Rsh)] (from −Io ≤ Io·(exp − 1), and ≤ 0 for Vd ≤ 0).
bool SingleDiode::startMayBeFar(double start, Quad V) const {
  return !std::isfinite(start) || !std::isnormal(terms_.Io) || magnitude(V) * Quad(1e-13) > a_;
}

Quad SingleDiode::currentQ(Quad V) const { return solveCurrent(V, false, nullptr); }

Quad SingleDiode::shortCircuitCurrentQ(Junction& at) const {
  NearJunction near;
  if (const std::optional<Double2> I = shortCircuitCurrent2(near)) {
    at = inBinary128(near);
    return toQuad(*I);
  }
  return solveCurrent(0, true, &at);
}

// solveCurrent's first Newton step at V = 0, G = Vd + Rs·I(Vd), in double-double; only the
// error it leaves, against the same bound, in double.
std::optional<Double2> SingleDiode::shortCircuitCurrent2(NearJunction& atSolution) const {
  if (!doubleDouble_) return std::nullopt;
  const double start = lambertCurrent(terms_, 0);
  if (!std::isfinite(start)) return std::nullopt;  // startMayBeFar at V = 0 with a normal Io
  const double Rs = terms_.Rs;
  const Double2 Vd = twoProduct(-Rs, start);
  const NearJunction at = nearJunction2(Vd);
  const Double2 slope = add(multiply(at.conductance, Rs), 1);
  const Double2 step = negated(divide(add(Vd, multiply(at.current, Rs)), slope));
  const double g = at.conductance.hi;
  const bool seriesDominated = Rs * g > 1;
  const Double2 I = seriesDominated ? multiply(negated(add(Vd, step)), inverseRs2_)
                                    : add(at.current, multiply(at.conductance, step));
  // sensitivity·Rs·(g − 1/Rsh)·δ² ≤ (1e-19·|I| + floor)·a·G', as in solveCurrent
  const double floor =
      roundingFloor * (seriesDominated
                           ? std::fabs(I.hi)
                           : std::fabs(terms_.IL) + std::fabs(at.diode.hi) + std::fabs(at.line.hi));
  const double sensitivity = seriesDominated ? 1 / Rs : g;
  const double error = sensitivity * Rs * (g - 1 / terms_.Rsh) * step.hi * step.hi;
  if (!std::isfinite(I.hi) || !(std::fabs(step.hi) <= 1e-8 * terms_.a) ||
      error > (convergedStep * std::fabs(I.hi) + floor) * terms_.a * slope.hi) {
    return std::nullopt;
  }
  atSolution = shiftedJunction2(at, Vd, step);
  return I;
}

Quad SingleDiode::solveCurrent(Quad V, bool near, Junction* atSolution) const {
  // The result with the junction at Vd, where asked.
  const auto found = [&](Quad I, const Junction& there) {
    if (atSolution) *atSolution = there;
    return I;
  };
  if (Rs_ == 0) {
    const Junction at = evaluate(V, near);
    return found(at.current, at);
  }
  Quad low = (V + Rs_ * IL_) * seriesShare_, high = (V + Rs_ * (IL_ + Io_)) * seriesShare_;
  if (low > 0) low = 0;
  const double start = lambertCurrent(terms_, static_cast<double>(V));
  // Where the diode carries the current, Rs·Io·(exp(Vd/a) − 1) ≤ V + Rs·IL bounds the root
  // closely. Needed only where the start may be far off (a start beyond the bound would
  // descend the exponential by about a a step): no start, an Io that is no normal double, or
  // a Vd whose error ε·|V| may exceed a.
  if (Io_ > 0 && V + Rs_ * IL_ > 0 && startMayBeFar(start, V)) {
    const Quad diodeBound = a_ * log1pq((V + Rs_ * IL_) / (Rs_ * Io_));
    if (diodeBound < high) high = diodeBound;
  }
  Quad Vd = clamped(std::isfinite(start) ? V - Rs_ * start : high, low, high);
  // I from Vd: I(Vd), or where the series resistance dominates (Rs·g > 1, so that I(Vd)'s terms
  // cancel) (V − Vd)/Rs.
  const auto currentAt = [&](Quad at, const Junction& there) {
    return Rs_ * there.conductance > 1 ? (V - at) / Rs_ : there.current;
  };
  for (int step = 0; step < maxSteps; ++step) {
    const Junction at = evaluate(Vd, near);
    const RootStep root{Vd + Rs_ * at.current - V, 1 + Rs_ * at.conductance};
    if (root.value == 0) return found(currentAt(Vd, at), at);
    bool newton = false;
    const Quad next = nextJunctionVoltage(Vd, root, low, high, newton);
    if (next == Vd) return found(currentAt(Vd, at), at);
    if (newton) {
      // The step leaves (G''/G')·δ² in Vd, and in I that times g, or 1/Rs where the series
      // resistance dominates; I(Vd) moves by g·δ.
      const Quad change = next - Vd;
      const bool seriesDominated = Rs_ * at.conductance > 1;
      const Quad I = seriesDominated ? (V - next) / Rs_ : at.current + at.conductance * change;
      const Quad floor = roundingFloor * (seriesDominated ? magnitude(V) * inverseRs_ + magnitude(I)
                                                          : magnitude(IL_) + magnitude(at.diode) +
                                                                magnitude(at.line));
      const Quad sensitivity = seriesDominated ? inverseRs_ : at.conductance;
      // sensitivity·(G''/G')·δ² ≤ 1e-19·|I| + floor, G''/G' = Rs·(g − 1/Rsh)/(a·G'), without
      // dividing (binary128's division is the costly operation here)
      const Quad error = sensitivity * Rs_ * (at.conductance - inverseRsh_) * change * change;
      if (!(error > (convergedStep * magnitude(I) + floor) * a_ * root.slope)) {
        if (atSolution) *atSolution = landed(at, Vd, next, near);
        return I;
      }
    }
    Vd = next;
  }
  const Junction at = evaluate(Vd, near);
  return found(currentAt(Vd, at), at);
}

// For a terminal current I the root of
//     H(Vd) = Io·(exp(Vd/a) − 1) + Vd/Rsh − (IL + I),   H' = g,   H''/H' = g'/g,
// the nearly cancelling IL + I taken first, increasing and convex, lies in
// [min(0, Rsh·(IL + I)), Rsh·(IL + I + Io)]; then V = Vd + Rs·I.
Quad SingleDiode::voltageQ(Quad I) const { return solveVoltage(I, false, nullptr); }

Quad SingleDiode::openCircuitVoltageQ(Junction& at) const {
  NearJunction near;
  if (const std::optional<Double2> V = openCircuitVoltage2(near)) {
    at = inBinary128(near);
    return toQuad(*V);
  }
  return solveVoltage(0, true, &at);
}

// solveVoltage's first Newton step at I = 0, H = Io·(exp(Vd/a) − 1) + Vd/Rsh − IL, H' = g, in
// double-double as shortCircuitCurrent2's; V = Vd.
std::optional<Double2> SingleDiode::openCircuitVoltage2(NearJunction& atSolution) const {
  if (!doubleDouble_ || !(terms_.IL > 0)) return std::nullopt;
  const double start = lambertVoltage(terms_, 0);
  // startMayBeFar with a normal Io
  if (!std::isfinite(start) || std::fabs(start) * 1e-13 > terms_.a) return std::nullopt;
  const Double2 Vd{start, 0};
  const NearJunction at = nearJunction2(Vd);
  const Double2 step = negated(divide(add(add(at.diode, at.line), negated(IL2_)), at.conductance));
  const Double2 next = add(Vd, step);
  // (g − 1/Rsh)·δ² ≤ (1e-19·|V| + 1e-32·|Vd|)·a·g + 1e-32·|IL|·a, as in solveVoltage
  const double g = at.conductance.hi;
  const double error = (g - 1 / terms_.Rsh) * step.hi * step.hi;
  const double allowed = (convergedStep + roundingFloor) * std::fabs(next.hi) * terms_.a * g +
                         roundingFloor * std::fabs(terms_.IL) * terms_.a;
  if (!std::isfinite(next.hi) || !(std::fabs(step.hi) <= 1e-8 * terms_.a) || error > allowed) {
    return std::nullopt;
  }
  atSolution = shiftedJunction2(at, Vd, step);
  return next;
}

Quad SingleDiode::solveVoltage(Quad I, bool near, Junction* atSolution) const {
  const Quad target = IL_ + I;
  Quad low = Rsh_ * target, high = Rsh_ * (target + Io_);
  if (low > 0) low = 0;
  const double start = lambertVoltage(terms_, static_cast<double>(I));
  // Where the diode carries the current, Io·(exp(Vd/a) − 1) ≤ IL + I bounds the root closely.
  if (Io_ > 0 && target > 0 && startMayBeFar(start, start)) {
    const Quad diodeBound = a_ * log1pq(target / Io_);
    if (diodeBound < high) high = diodeBound;
  }
  Quad Vd = clamped(std::isfinite(start) ? start - Rs_ * I : high, low, high);
  // The result at Vd with the junction there, where asked.
  const auto found = [&](const Junction& there) {
    if (atSolution) *atSolution = there;
    return Vd + Rs_ * I;
  };
  for (int step = 0; step < maxSteps; ++step) {
    const Junction at = evaluate(Vd, near);
    const RootStep root{(at.diode + at.line) - target, at.conductance};
    if (root.value == 0) return found(at);
    bool newton = false;
    const Quad next = nextJunctionVoltage(Vd, root, low, high, newton);
    if (next == Vd) return found(at);
    if (newton) {
      const Quad change = next - Vd;
      // (H''/H')·δ² ≤ 1e-19·|V| + 1e-32·(|Vd| + Rs·|I| + (|IL| + |I|)/g),
      // H''/H' = (g − 1/Rsh)/(a·g), multiplied through by a·g
      const Quad error = (at.conductance - inverseRsh_) * change * change;
      const Quad allowed = (convergedStep * magnitude(next + Rs_ * I) +
                            roundingFloor * (magnitude(next) + magnitude(Rs_ * I))) *
                               a_ * at.conductance +
                           roundingFloor * (magnitude(IL_) + magnitude(I)) * a_;
      if (!(error > allowed)) {
        if (atSolution) *atSolution = landed(at, Vd, next, near);
        return next + Rs_ * I;
      }
    }
    Vd = next;
  }
  return found(atSolution ? evaluate(Vd, near) : Junction{});
}

double SingleDiode::current(double V) const { return toDouble(currentQ(V), "電流"); }

double SingleDiode::voltage(double I) const { return toDouble(voltageQ(I), "電圧"); }

}  // namespace model

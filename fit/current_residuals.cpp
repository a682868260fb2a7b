#include "current_residuals.h"

#include <cmath>
#include <vector>

namespace fit {

namespace {

/// The model current at one point and what its derivatives are made of.
struct PointCurrent {
  double I, Vd, ex, diode, diodeLessIo, g, inverseDenominator;
};

/// The model of one point's current from the unknowns x (their terms t): the Lambert W form,
/// then one Newton step on the implicit equation.
///
/// The junction's current at the W form's start comes from W itself: with
/// θ = Rs·Io/(a·D)·exp(…), D = 1 + Rs/Rsh, the start satisfies W(θ) = Rs·Io/(a·D)·exp(Vd/a), so
/// Io·exp(Vd/a) = (a·D/Rs)·W(θ), without a second exponential on each point's chain of dependent
/// operations. It carries W's error (a few ulps of the junction's current), which the Newton
/// step then no longer removes.
class PointModel {
 public:
  PointModel(const double* x, double T)
      : t_(termsOf(x, T)),
        lambertCurrent_(t_, x[kLogIo]),
        inverseA_(1 / t_.a),
        Gsh_(x[kGsh]),
        diodePerW_(t_.a * (1 + t_.Rs / t_.Rsh) / t_.Rs) {}

  /// For n points, in passes over them: the starts I and W(θ) from the Lambert W form, then the
  /// junction's current at each start, which refined() takes. Each point's work is one long
  /// chain of dependent operations (an exponential, the W's rational function, a division),
  /// which in shorter loops lets the processor overlap several points.
  void prepare(const double* V, std::size_t n, double* I, double* diodes) const {
    lambertCurrent_.currents(V, n, I, diodes);
    if (lambertCurrent_.viaW()) {
      for (std::size_t k = 0; k < n; ++k) diodes[k] *= diodePerW_;
    } else {
      for (std::size_t k = 0; k < n; ++k) diodes[k] = diodeAt(V[k], I[k]);
    }
  }

  /// The Newton step from the start `I` and what the derivatives take at that start, with the
  /// junction's current Io·exp(Vd/a) there (recomputed through expm1 where |Vd/a| < 0.5).
  PointCurrent refined(double V, double I, double diode) const {
    PointCurrent p{};
    p.I = I;
    p.Vd = V - t_.Rs * p.I;
    p.ex = p.Vd * inverseA_;
    if (std::fabs(p.ex) < 0.5) {
      const Growth growth = growthOf(p.ex);
      p.diode = t_.Io * growth.exp;
      p.diodeLessIo = t_.Io * growth.lessOne;
    } else {
      p.diode = diode;
      p.diodeLessIo = diode - t_.Io;
    }
    p.g = p.diode * inverseA_ + Gsh_;
    p.inverseDenominator = 1 / (1 + t_.Rs * p.g);
    p.I += (p.diodeLessIo - t_.IL + p.Vd * Gsh_ - p.I) * p.inverseDenominator;  // Newton step
    return p;
  }

  PointCurrent at(double V) const {
    if (!lambertCurrent_.viaW()) {
      const double I = lambertCurrent_(V);
      return refined(V, I, diodeAt(V, I));
    }
    const double w = lambertCurrent_.w(V);
    return refined(V, lambertCurrent_.fromW(V, w), w * diodePerW_);
  }

 private:
  /// Io·exp(Vd/a) at the start I where W is not used (0 where refined() takes expm1).
  double diodeAt(double V, double I) const {
    return t_.Io * growthExponential((V - t_.Rs * I) * inverseA_);
  }

  model::DiodeTerms t_;
  model::LambertCurrent lambertCurrent_;
  double inverseA_, Gsh_;
  double diodePerW_;  ///< a·(1 + Rs/Rsh)/Rs: Io·exp(Vd/a) per W(θ) at the start
};

/// n values for one evaluation's passes, kept on each thread from one evaluation to the next.
double* scratchFor(std::size_t n) {
  thread_local std::vector<double> scratch;
  if (scratch.size() < n) scratch.resize(n);
  return scratch.data();
}

}  // namespace

bool CurrentResiduals::evaluate(const double* x, double* residuals, double* jacobian) const {
  const PointModel model(x, T_);
  const double inverseN = 1 / x[kN];
  double check = 0;
  // Every point's start and junction current first, then every point's step (the residuals
  // hold the starts meanwhile).
  const std::size_t n = voltages_.size();
  double* diodes = scratchFor(n);
  model.prepare(voltages_.data(), n, residuals, diodes);
  for (std::size_t k = 0; k < n; ++k) {
    const PointCurrent p = model.refined(voltages_[k], residuals[k], diodes[k]);
    if (!std::isfinite(p.I)) return false;
    residuals[k] = p.I - currents_[k];
    if (!jacobian) {
      if (weights_) weigh(k, residuals + k, nullptr);
      continue;
    }
    // The derivatives at the Newton step's start: the step moved I by a few ulps at most.
    double* row = jacobian + k * kUnknowns;
    row[kIL] = -p.inverseDenominator;
    row[kRs] = -p.I * p.g * p.inverseDenominator;
    row[kGsh] = p.Vd * p.inverseDenominator;
    row[kLogIo] = p.diodeLessIo * p.inverseDenominator;
    row[kN] = -p.diode * p.ex * inverseN * p.inverseDenominator;
    if (weights_) weigh(k, residuals + k, row);
    check += rowCheck(row);
  }
  return check == 0;
}

bool CurrentResiduals::costBelow(const double* x, double limit) const {
  constexpr std::size_t stride = 8;
  const PointModel model(x, T_);
  double cost = 0;
  for (std::size_t first = 0; first < stride; ++first) {
    for (std::size_t k = first; k < voltages_.size(); k += stride) {
      const PointCurrent p = model.at(voltages_[k]);
      if (!std::isfinite(p.I)) return false;
      double r = p.I - currents_[k];
      if (weights_) weigh(k, &r, nullptr);
      cost += r * r / 2;
      if (!(cost < limit)) return false;
    }
  }
  return true;
}

bool CurrentResiduals::voltageSlopes(const double* x, double* slopes) const {
  const PointModel model(x, T_);
  // In passes over the points as evaluate() (slopes holds the starts meanwhile).
  const std::size_t n = voltages_.size();
  double* diodes = scratchFor(n);
  model.prepare(voltages_.data(), n, slopes, diodes);
  for (std::size_t k = 0; k < n; ++k) {
    const PointCurrent p = model.refined(voltages_[k], slopes[k], diodes[k]);
    if (!std::isfinite(p.I)) return false;
    slopes[k] = voltages_[k] * p.g * p.inverseDenominator * (weights_ ? (*weights_)[k] : 1);
  }
  return true;
}

}  // namespace fit

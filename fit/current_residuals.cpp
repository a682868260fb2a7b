#include "current_residuals.h"

#include <cmath>

#include "model/cell.h"

namespace fit {

model::DiodeTerms termsOf(const double* x, double T) {
  return {x[kIL], std::exp(x[kLogIo]),
          x[kN] * model::boltzmannConstant * T / model::elementaryCharge, x[kRs], 1 / x[kGsh]};
}

bool CurrentResiduals::evaluate(const double* x, double* residuals, double* jacobian) const {
  const model::DiodeTerms t = termsOf(x, T_);
  const model::LambertCurrent lambertCurrent(t);
  const double inverseA = 1 / t.a, inverseN = 1 / x[kN], Gsh = x[kGsh];
  double check = 0;
  for (std::size_t k = 0; k < voltages_.size(); ++k) {
    const double V = voltages_[k];
    double I = lambertCurrent(V);
    const double Vd = V - t.Rs * I;
    const double ex = Vd * inverseA;
    const Growth growth = growthOf(ex);
    const double diode = t.Io * growth.exp;
    const double diodeLessIo = t.Io * growth.lessOne;
    const double g = diode * inverseA + Gsh;
    const double inverseDenominator = 1 / (1 + t.Rs * g);
    I += (diodeLessIo - t.IL + Vd * Gsh - I) * inverseDenominator;  // one Newton step
    if (!std::isfinite(I)) return false;
    residuals[k] = I - currents_[k];
    if (!jacobian) {
      if (weights_) weigh(k, residuals + k, nullptr);
      continue;
    }
    // The derivatives at the Newton step's start: the step moved I by a few ulps at most.
    double* row = jacobian + k * kUnknowns;
    row[kIL] = -inverseDenominator;
    row[kRs] = -I * g * inverseDenominator;
    row[kGsh] = Vd * inverseDenominator;
    row[kLogIo] = diodeLessIo * inverseDenominator;
    row[kN] = -diode * ex * inverseN * inverseDenominator;
    if (weights_) weigh(k, residuals + k, row);
    check += rowCheck(row);
  }
  return check == 0;
}

bool NewtonStepResiduals::evaluate(const double* x, double* residuals, double* jacobian) const {
  const model::DiodeTerms t = termsOf(x, T_);
  const double inverseA = 1 / t.a, inverseN = 1 / x[kN], Gsh = x[kGsh];
  double check = 0;
  for (std::size_t k = 0; k < voltages_.size(); ++k) {
    const double I = currents_[k];
    const double Vd = voltages_[k] - t.Rs * I;
    const double ex = Vd * inverseA;
    const Growth growth = growthOf(ex);
    const double diodeLessIo = t.Io * growth.lessOne;
    const double diodeConductance = t.Io * growth.exp * inverseA;
    const double inverseDenominator = 1 / (1 + t.Rs * (diodeConductance + Gsh));
    const double e = (diodeLessIo - t.IL + Vd * Gsh - I) * inverseDenominator;
    if (!std::isfinite(e)) return false;
    residuals[k] = e;
    if (!jacobian) {
      if (weights_) weigh(k, residuals + k, nullptr);
      continue;
    }
    // de/dθ = (∂F/∂θ − e·∂D/∂θ)/D with D = 1 + Rs·g.
    double* row = jacobian + k * kUnknowns;
    const double dRs = diodeConductance + Gsh - t.Rs * diodeConductance * inverseA * I;
    row[kIL] = -inverseDenominator;
    row[kRs] = (-I * (diodeConductance + Gsh) - e * dRs) * inverseDenominator;
    row[kGsh] = (Vd - e * t.Rs) * inverseDenominator;
    row[kLogIo] = (diodeLessIo - e * t.Rs * diodeConductance) * inverseDenominator;
    row[kN] = (-diodeConductance * t.a * ex + e * t.Rs * diodeConductance * (ex + 1)) * inverseN *
              inverseDenominator;
    if (weights_) weigh(k, residuals + k, row);
    check += rowCheck(row);
  }
  return check == 0;
}

}  // namespace fit

#include "current_residuals.h"

#include <cmath>

namespace fit {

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

}  // namespace fit

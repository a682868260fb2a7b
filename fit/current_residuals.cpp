#include "current_residuals.h"

#include <cmath>

#include "model/cell.h"

namespace fit {

model::DiodeTerms termsOf(const double* x, double T) {
  return {x[kIL], std::exp(x[kLogIo]),
          x[kN] * model::boltzmannConstant * T / model::elementaryCharge, x[kRs], 1 / x[kGsh]};
}

CurrentResiduals::CurrentResiduals(const std::vector<double>& voltages,
                                   const std::vector<double>& currents, double T)
    : voltages_(voltages), currents_(currents), T_(T) {}

bool CurrentResiduals::evaluate(const double* x, double* residuals, double* jacobian) const {
  const model::DiodeTerms t = termsOf(x, T_);
  const model::LambertCurrent lambertCurrent(t);
  const double inverseA = 1 / t.a, inverseN = 1 / x[kN], Gsh = x[kGsh];
  for (std::size_t k = 0; k < voltages_.size(); ++k) {
    const double V = voltages_[k];
    double I = lambertCurrent(V);
    const double Vd = V - t.Rs * I;
    const double ex = Vd * inverseA;
    const double growth = std::exp(ex);
    const double diode = t.Io * growth;
    const double diodeLessIo = t.Io * expMinusOne(ex, growth);
    const double g = diode * inverseA + Gsh;
    const double inverseDenominator = 1 / (1 + t.Rs * g);
    I += (diodeLessIo - t.IL + Vd * Gsh - I) * inverseDenominator;  // one Newton step
    if (!std::isfinite(I)) return false;
    residuals[k] = I - currents_[k];
    if (!jacobian) continue;
    // The derivatives at the Newton step's start: the step moved I by a few ulps at most.
    double* row = jacobian + k * kUnknowns;
    row[kIL] = -inverseDenominator;
    row[kRs] = -I * g * inverseDenominator;
    row[kGsh] = Vd * inverseDenominator;
    row[kLogIo] = diodeLessIo * inverseDenominator;
    row[kN] = -diode * ex * inverseN * inverseDenominator;
    for (int column = 0; column < kUnknowns; ++column) {
      if (!std::isfinite(row[column])) return false;
    }
  }
  return true;
}

}  // namespace fit

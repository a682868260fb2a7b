#include "newton_step_residuals.h"

#include <cmath>

namespace fit {

bool NewtonStepResiduals::evaluate(const double* x, double* residuals, double* jacobian) const {
  const model::DiodeTerms t = termsOf(x, T_);
  const double inverseA = 1 / t.a, inverseN = 1 / x[kN], Gsh = x[kGsh];
  double check = 0;
  // The exponentials first, the residuals hold them meanwhile (growth.h).
  for (std::size_t k = 0; k < voltages_.size(); ++k) {
    residuals[k] = growthExponential((voltages_[k] - t.Rs * currents_[k]) * inverseA);
  }
  for (std::size_t k = 0; k < voltages_.size(); ++k) {
    const double I = currents_[k];
    const double Vd = voltages_[k] - t.Rs * I;
    const double ex = Vd * inverseA;
    const Growth growth = growthFrom(ex, residuals[k]);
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

#include "current_residuals.h"

#include <cmath>

#include "model/cell.h"

namespace fit {

model::DiodeTerms termsOf(const double* x, double T) {
  return {x[kIL], std::exp(x[kLogIo]),
          x[kN] * model::boltzmannConstant * T / model::elementaryCharge, x[kRs], 1 / x[kGsh]};
}

double modelCurrent(const model::DiodeTerms& t, double V) {
  double I = model::lambertCurrent(t, V);
  const double Vd = V - t.Rs * I;
  const double g = t.Io * std::exp(Vd / t.a) / t.a + 1 / t.Rsh;
  I += (t.Io * std::expm1(Vd / t.a) - t.IL + Vd / t.Rsh - I) / (1 + t.Rs * g);
  return I;
}

CurrentResiduals::CurrentResiduals(const std::vector<double>& voltages,
                                   const std::vector<double>& currents, double T)
    : voltages_(voltages), currents_(currents), T_(T) {
  set_num_residuals(int(voltages.size()));
  mutable_parameter_block_sizes()->push_back(kUnknowns);
}

bool CurrentResiduals::Evaluate(double const* const* parameters, double* residuals,
                                double** jacobians) const {
  const double* x = parameters[0];
  const model::DiodeTerms t = termsOf(x, T_);
  for (std::size_t k = 0; k < voltages_.size(); ++k) {
    const double V = voltages_[k];
    const double I = modelCurrent(t, V);
    if (!std::isfinite(I)) return false;
    residuals[k] = I - currents_[k];
    if (!jacobians || !jacobians[0]) continue;
    const double Vd = V - t.Rs * I;
    const double ex = Vd / t.a;
    const double diode = t.Io * std::exp(ex);
    const double g = diode / t.a + x[kGsh];
    const double denominator = 1 + t.Rs * g;
    double* row = jacobians[0] + k * kUnknowns;
    row[kIL] = -1 / denominator;
    row[kRs] = -I * g / denominator;
    row[kGsh] = Vd / denominator;
    row[kLogIo] = t.Io * std::expm1(ex) / denominator;
    row[kN] = -diode * ex / x[kN] / denominator;
    for (int column = 0; column < kUnknowns; ++column) {
      if (!std::isfinite(row[column])) return false;
    }
  }
  return true;
}

}  // namespace fit

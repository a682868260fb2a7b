#include "unknowns.h"

#include <cmath>

#include "model/cell.h"

namespace fit {

model::DiodeTerms termsOf(const double* x, double T) {
  return {x[kIL], std::exp(x[kLogIo]),
          x[kN] * model::boltzmannConstant * T / model::elementaryCharge, x[kRs], 1 / x[kGsh]};
}

}  // namespace fit

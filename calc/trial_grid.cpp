#include "trial_grid.h"

namespace calc {

// Made by make_trial_grid at build time.
extern const double trialCurrentTable[];
extern const long trialCurrentCount;
extern const double trialCurrentEndSum;

const TrialGrid& trialGrid() {
  static const TrialGrid grid{
      std::span<const double>(trialCurrentTable, static_cast<size_t>(trialCurrentCount)),
      trialCurrentEndSum};
  return grid;
}

}  // namespace calc

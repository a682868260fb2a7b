#include "trial_grid.h"

#include "cell_model.h"

namespace calc {

const TrialGrid& trialGrid() {
  static const TrialGrid grid = [] {
    TrialGrid g;
    g.currents.reserve(151001);
    double I = model::firstCurrent;
    for (; I < model::currentEnd; I = I + model::currentStep) g.currents.push_back(I);
    g.endSum = I;
    return g;
  }();
  return grid;
}

}  // namespace calc

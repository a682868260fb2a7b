/*
 * Runs one START sweep by brute force. Every grid voltage and current is tried in turn. The
 * working values hold the loop state, each solution point goes through solutionPoint, and the
 * closing figures follow.
 */
#include "literal_sweep.h"

#include <cmath>

#include "cell_model.h"
#include "checked_float.h"
#include "run_steps.h"
#include "trial.h"

namespace calc {

void runLiteralSweep(WorkingValues& w, RunSink& sink) {
  beginRun(w, sink);
  FigureSamples samples;
  for (w.V = model::firstVoltage; w.V < model::voltageEnd;
       w.V = checked::add(w.V, model::voltageStep)) {
    for (w.I = model::firstCurrent; w.I < model::currentEnd;
         w.I = checked::add(w.I, model::currentStep)) {
      const double d = trialDifference(w);
      if (std::fabs(d) <= model::tolerance) solutionPoint(w, sink, samples);
    }
  }
  closingFigureStep(w, sink);
}

}  // namespace calc

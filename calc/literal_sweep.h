#pragma once

#include "run_sink.h"
#include "working_values.h"

namespace calc {

/// @brief One START run, exactly as the program defines it: every trial of the grid evaluated.
///
/// For V = −0.2, −0.199, … while V < 0.8 (a running sum, +0.001 each step) and, at every V,
/// I = −0.0051, −0.0050999, … while I < 0.01 (a running sum, +1e-7 each step), the trial is a
/// solution point when |I − Icalc| ≤ 5e-8 (trial.h). That is 1000 × 151,001 model evaluations.
/// The fast engine is checked against this one; neither may differ in anything observable.
///
/// Throws calc::Error (conversion or floating-point) where the run ends early.
void runLiteralSweep(WorkingValues& w, RunSink& sink);

}  // namespace calc

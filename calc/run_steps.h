#pragma once

#include "figures.h"
#include "run_sink.h"
#include "working_values.h"

/// @brief The steps of a START run that every sweep engine shares.
///
/// A run is: beginRun; the sweep, calling solutionPoint for every solution point in sweep
/// order; closingFigureStep (figures.h). Any step may throw a calc::Error, which ends the run
/// where it arises; what was done before stays done.
namespace calc {

/// Reads Edit1 … Edit7 into S, Jph, Rs, Rsh, Jo, n, T (each stored before the next is read),
/// resets Pmax, Vmax, Imax, and sets Io = Jo × S, ScaleX = 0.05 × GraphWidth,
/// ScaleY = 0.05 × GraphHeight.
void beginRun(WorkingValues& w, RunSink& sink);

/// The point steps for the solution point (w.V, w.I):
///   PlotX = ScaleX × V × 20 + OriginX,  PlotY = OriginY − ScaleY × I × 1000   [pixels]
/// then the red pixel (trunc PlotX, trunc PlotY), the figure step, and the listing line
/// "<V>     <I × 1000>" in the general 15-digit form.
void solutionPoint(WorkingValues& w, RunSink& sink, FigureSamples& samples);

/// A plot coordinate as the canvas gets it: truncated toward zero, and held inside the range of
/// int (any such pixel lies far off the chart and is clipped anyway).
int pixelCoordinate(double value);

}  // namespace calc

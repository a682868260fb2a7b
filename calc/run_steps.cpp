/*
 * Performs the START steps that every sweep shares. beginRun loads the seven inputs through the
 * sink and resets the maximum-power figures. solutionPoint turns each solved (V, I) into a red
 * chart pixel, a figure step and a listing line. The checked operations make a floating-point
 * error end the run at the step where it arises.
 */
#include "run_steps.h"

#include <climits>
#include <cmath>
#include <string>

#include "checked_float.h"
#include "number_text.h"

namespace calc {

using checked::add;
using checked::mul;
using checked::sub;

void beginRun(WorkingValues& w, RunSink& sink) {
  double* const inputs[] = {&w.S, &w.Jph, &w.Rs, &w.Rsh, &w.Jo, &w.n, &w.T};
  for (int box = 1; box <= 7; ++box) {
    *inputs[box - 1] = parseNumber(sink.inputText(box), sink.decimalSeparator());
  }
  w.Pmax = 0;
  w.Vmax = 0;
  w.Imax = 0;
  w.Io = mul(w.Jo, w.S);
  w.ScaleX = mul(0.05, w.GraphWidth);
  w.ScaleY = mul(0.05, w.GraphHeight);
}

int pixelCoordinate(double value) {
  const double truncated = std::trunc(value);
  // Clamped before the cast, since converting a double outside int's range is undefined: 3e9
  // becomes INT_MAX.
  if (truncated >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (truncated <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(truncated);
}

void solutionPoint(WorkingValues& w, RunSink& sink, FigureSamples& samples) {
  w.PlotX = add(mul(mul(w.ScaleX, w.V), 20), w.OriginX);
  w.PlotY = sub(w.OriginY, mul(mul(w.ScaleY, w.I), 1000));
  sink.setPixel(pixelCoordinate(w.PlotX), pixelCoordinate(w.PlotY));

  figureStep(w, sink, samples);

  const std::string_view separator = sink.decimalSeparator();
  const double milliamperes = mul(w.I, 1000);
  sink.appendListingLine(formatGeneral(w.V, separator) + "     " +
                         formatGeneral(milliamperes, separator));
}

}  // namespace calc

#pragma once

#include "fit/measured_curve.h"
#include "model/cell.h"
#include "support/reference_model.h"

/// `count` points of `cell` from `low` to `high` volts, evenly spaced, their currents exact to
/// the double (the 50-digit reference): a measured curve without noise.
inline fit::MeasuredCurve spanCurve(const model::CellParameters& cell, double low, double high,
                                    int count) {
  const reference::Terms terms(cell);
  fit::MeasuredCurve curve;
  curve.name = "span";
  for (int k = 0; k < count; ++k) {
    const double V = low + (high - low) * k / (count - 1);
    curve.voltages.push_back(V);
    curve.currents.push_back(double(reference::current(terms, V)));
  }
  return curve;
}

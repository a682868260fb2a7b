#pragma once

#include <cmath>
#include <random>

#include "fit/measured_curve.h"
#include "model/cell.h"
#include "model/figures.h"
#include "model/single_diode.h"

/// A curve of 100 points from −0.1·Voc to 1.02·Voc whose current noise wanders, AR(1) of
/// correlation ρ at 0.1 % of Isc, with 0.05 % noise on each voltage: a tracer's sampling.
inline fit::MeasuredCurve wanderingCurve(const model::CellParameters& cell, double rho,
                                         std::mt19937_64& random) {
  const model::SingleDiode diode(cell);
  const double Voc = *model::exactFigures(cell).Voc, Isc = cell.Jph * cell.S;
  std::normal_distribution<double> unit(0, 1);
  fit::MeasuredCurve curve;
  curve.name = "wandering";
  double wander = unit(random);
  for (int k = 0; k < 100; ++k) {
    const double V = Voc * (-0.1 + 1.12 * k / 99);
    wander = rho * wander + std::sqrt(1 - rho * rho) * unit(random);
    curve.voltages.push_back(V * (1 + 5e-4 * unit(random)));
    curve.currents.push_back(diode.current(V) + 1e-3 * Isc * wander);
  }
  return curve;
}

#pragma once

#include <vector>

#include "figures.h"
#include "single_diode.h"

namespace model {

/// One point of a curve: voltage [V] and current [A].
struct CurvePoint {
  double V = 0, I = 0;
};

/// The voltages over which a cell's curve is worth showing: [0, Voc], or for a cell without a
/// power quadrant [0, a·ln 101], up to where an ideal diode carries 100 times its saturation
/// current.
struct VoltageSpan {
  double from = 0, to = 0;
};
VoltageSpan workingSpan(const SingleDiode& diode, const CellFigures& figures);

/// The k-th of `count` (≥ 2) voltages evenly spaced over `span`, both ends included; the last
/// one is `span.to` exactly.
double evenVoltage(VoltageSpan span, int k, int count);

/// The exact curve at the `count` (≥ 2) even voltages of `span`. Voltages whose current is
/// beyond a double (far into forward bias) are left out.
///   sampleCurve(diode, {0, 0.6}, 4) -> the points at 0, 0.2, 0.4 and 0.6 V
std::vector<CurvePoint> sampleCurve(const SingleDiode& diode, VoltageSpan span, int count);

/// The same points for drawing: the explicit Lambert W form in double, not refined (relative
/// error about 1e-15, 1e-8 at worst for a very large Rsh, far below a pixel), at a small part
/// of the cost.
std::vector<CurvePoint> drawingCurve(const SingleDiode& diode, VoltageSpan span, int count);

}  // namespace model

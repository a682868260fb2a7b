#pragma once

#include <string>

#include "model/figures.h"

namespace analysis {

/// Why START's scan cannot show a cell's figures, or empty when it can.
///
/// The scan looks only at the grid of voltages −0.2 … 0.8 V and trial currents −5.1 … 10 mA: a
/// cell whose short-circuit current lies below −5.1 mA has no point near V = 0 (no Isc, no Rsc;
/// its FF and η then come from the points that happen to lie on the grid), one whose Voc lies
/// from 0.8 V on has none near I = 0 (no Voc, no Roc), and a maximum-power point outside the grid
/// is not found either.
///   scanGridNotice(figures of a cell with Isc −34.96 mA)
///     -> "START の走査は電圧 -0.2 … 0.8 V、電流 -5.1 … 10 mA の格子だけを調べるため、この
///         セルの Isc, Rsc, FF, η を示せません (Isc -34.96 mA)"
std::string scanGridNotice(const model::CellFigures& figures);

}  // namespace analysis

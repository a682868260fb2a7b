#pragma once

#include <optional>

#include "cell.h"

namespace model {

/// @brief A cell's figures as the result boxes define them, from the exact curve, in V, A, W, Ω
/// and fractions.
///
/// Isc = I(0) (negative for a lit cell) and Rsc = dV/dI there exist for every cell. The others
/// exist only for a cell with a power quadrant (Jph·S > 0); elsewhere they are empty:
///   Voc   V(0)
///   Pmax  the largest −V·I along the curve between short and open circuit, where
///         d(V·I)/dV = 0; Vmax, Imax (≤ 0) its voltage and current
///   FF    Pmax / (|Isc|·Voc)
///   Eta   Pmax / (Pin·S), Pin = 0.1 W/cm²
///   Roc   dV/dI at open circuit = Rs + 1/g(Voc), g = Io·exp(Vd/a)/a + 1/Rsh
/// Each is computed from binary128 values and rounded once: within one ulp of the true figure
/// (relative error ≤ 2e-15 is what tests/model holds them to against a 50-digit reference).
struct CellFigures {
  std::optional<double> Voc, Isc, Pmax, Vmax, Imax, FF, Eta, Roc, Rsc;
};

/// Throws ModelError for a cell outside the domain, or a figure beyond the range of a double.
///   exactFigures({0.5, 0.01, 10, 50000, 1e-13, 1, 300}).Voc -> 0.65496… V
CellFigures exactFigures(const CellParameters& cell);

}  // namespace model

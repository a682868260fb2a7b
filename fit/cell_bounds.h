#pragma once

#include "levenberg_marquardt.h"

namespace fit {

/// The box of a cell's unknowns that keeps every trial cell physical and every exponential
/// finite: IL ≥ 0, Rs ≥ 0, Gsh ≥ 1e-300 S, 1e-300 A ≤ Io ≤ 1e6 A, 1e-3 ≤ n ≤ 1e5.
const Bounds& physicalBounds();

}  // namespace fit

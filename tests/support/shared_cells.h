#pragma once

#include "model/cell.h"

/// @brief The cells that several test tables share, in the input boxes' order and units
/// (S, Jph, Rs, Rsh, Jo, n, T), so that each is written once.
namespace shared_cells {

/// The window's default inputs.
inline constexpr model::CellParameters defaultCell{0.5, 0.01, 10, 50000, 1e-13, 1, 300};
/// A 72-cell module of 243 cm² cells (n counts the cells in series).
inline constexpr model::CellParameters module72{243.36, 0.0365, 0.35, 320, 2e-12, 73, 298.15};

}  // namespace shared_cells

#pragma once

#include "model/cell.h"
#include "model/figures.h"
#include "model/single_diode.h"

namespace analysis {

/// @brief A cell with its solved curve and exact figures: what the table and the chart show of
/// one cell.
struct SolvedCell {
  model::CellParameters cell;
  model::SingleDiode diode;
  model::CellFigures figures;

  /// Solves `cell` and its exact figures. Throws ModelError where a figure is beyond a double.
  explicit SolvedCell(const model::CellParameters& cell);
  /// A cell whose figures are known already (a fit's): they are taken, not computed again.
  SolvedCell(const model::CellParameters& cell, const model::CellFigures& figures);
};

}  // namespace analysis

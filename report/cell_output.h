#pragma once

#include <string>

#include "model/cell.h"
#include "model/figures.h"

/// @brief What the commands and the analysis window write of a cell: its parameters and figures.
namespace report {

/// The seven parameters as shortest round-trip texts in the input boxes' order, separated by
/// blanks: "0.5 0.01 10 50000 1e-13 1 300".
std::string parameterTexts(const model::CellParameters& cell);

/// {"Voc": …, "Isc": …, "Pmax": …, "Vmax": …, "Imax": …, "FF": …, "Eta": …, "Roc": …,
/// "Rsc": …} in V, A, W, Ω and fractions; null for a figure the cell does not have.
std::string figuresJson(const model::CellFigures& figures);
/// figuresJson appended to `out`.
void appendFiguresJson(std::string& out, const model::CellFigures& figures);

/// The nine figures, one a line, in the result boxes' units (V, mA, mW, %, Ω) with 15
/// significant digits, each line starting with `indent`; "なし" for a figure the cell does not
/// have.
std::string figuresText(const model::CellFigures& figures, const std::string& indent);

}  // namespace report

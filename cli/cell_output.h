#pragma once

#include <string>

#include "input_groups.h"
#include "model/cell.h"
#include "model/figures.h"

/// @brief What solariv-exact and solariv-fit print of a cell.
namespace cli {

/// The seven input texts S Jph Rs Rsh Jo n T, read by the input boxes' number rule (a point as
/// the decimal separator). Throws calc's conversion and overflow errors.
model::CellParameters parseCellTexts(const InputGroup& texts);

/// The seven parameters as shortest round-trip texts in the input boxes' order, separated by
/// blanks: "0.5 0.01 10 50000 1e-13 1 300".
std::string parameterTexts(const model::CellParameters& cell);

/// {"Voc": …, "Isc": …, "Pmax": …, "Vmax": …, "Imax": …, "FF": …, "Eta": …, "Roc": …,
/// "Rsc": …} in V, A, W, Ω and fractions; null for a figure the cell does not have.
std::string figuresJson(const model::CellFigures& figures);

/// The nine figures, one a line, in the result boxes' units (V, mA, mW, %, Ω) with 15
/// significant digits, each line starting with `indent`; "なし" for a figure the cell does not
/// have.
std::string figuresText(const model::CellFigures& figures, const std::string& indent);

}  // namespace cli

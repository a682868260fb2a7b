#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "model/cell.h"

namespace cli {

/// The seven input texts of one cell, in the input boxes' order: S Jph Rs Rsh Jo n T.
using InputGroup = std::array<std::string, 7>;

/// The command line's input texts as groups of seven, in order. Returns nothing, and sets
/// `problem`, when their count is not a multiple of seven.
std::optional<std::vector<InputGroup>> inputGroups(const std::vector<std::string>& texts,
                                                   std::string& problem);

/// The texts the window's input boxes hold when it opens.
InputGroup defaultInputGroup();

/// The seven input texts S Jph Rs Rsh Jo n T, read by the input boxes' number rule (a point as
/// the decimal separator). Throws calc's conversion and overflow errors.
model::CellParameters parseCellTexts(const InputGroup& texts);

}  // namespace cli

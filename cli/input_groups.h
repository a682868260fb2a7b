#pragma once

#include <array>
#include <string>
#include <vector>

#include "model/cell.h"

namespace cli {

/// The seven input texts of one cell, in the input boxes' order: S Jph Rs Rsh Jo n T.
using InputGroup = std::array<std::string, 7>;

/// The command line's input texts as groups of seven, in order, into `groups`; no texts give
/// the one group the window's input boxes hold when it opens. Returns false, and sets
/// `problem`, when their count is not a multiple of seven.
///   {"0.5", "0.01", "10", "50000", "1e-13", "1", "300"} -> one group
///   {} -> the default group      {"0.5"} -> false
bool readInputGroups(const std::vector<std::string>& texts, std::vector<InputGroup>& groups,
                     std::string& problem);

/// The seven input texts S Jph Rs Rsh Jo n T, read by the input boxes' number rule (a point as
/// the decimal separator). Throws calc's conversion and overflow errors.
model::CellParameters parseCellTexts(const InputGroup& texts);

}  // namespace cli

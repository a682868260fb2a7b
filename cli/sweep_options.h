#pragma once

#include <optional>
#include <string>
#include <vector>

#include "command_call.h"
#include "input_groups.h"

namespace cli {

/// @brief What one call of solariv-sweep asks for.
struct SweepOptions : CommonOptions {
  bool literal = false;                 ///< --literal: run the literal sweep, every trial evaluated
  std::optional<std::string> plotFile;  ///< --plot FILE.png: write the chart there at the end
  std::vector<InputGroup> groups;       ///< in order; the default texts where none are given
};

/// Reads the arguments after the program name. Options are whole words ("--json", "--literal",
/// "--help", "--plot FILE"); "--" ends them. Any other text, "-0.5" included, is an input text.
/// Returns nothing, and sets `problem`, for an unknown option, --plot without a file, or a
/// text count that is not a multiple of seven.
std::optional<SweepOptions> parseSweepOptions(const std::vector<std::string>& arguments,
                                              std::string& problem);

/// The usage text printed by --help and after a wrong call.
std::string usageText();

}  // namespace cli

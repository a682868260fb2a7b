#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace cli {

/// solariv-datasheet: the CEC (or De Soto) parameters of module datasheets, from a library
/// (CSV) or from one datasheet given as options; all rows side by side on every core, answered
/// in the file's order, as CSV (one line a module under a header line) or JSON.
/// Returns 0 when every datasheet was solved, 1 when some got a verdict instead (each also on
/// `err`) or the file could not be read (its one line on `err`, nothing on `out`), 2 for a
/// wrong call.
int runDatasheetCommand(const std::vector<std::string>& arguments, std::ostream& out,
                        std::ostream& err);

/// The text of --help.
std::string datasheetUsageText();

}  // namespace cli

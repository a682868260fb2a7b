#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace cli {

/// solariv-fit: reads measured curves and fits the cell's Jph, Rs, Rsh, Jo and n to each file
/// (or, with --joint, to all of them together), S and T given. Files are fitted side by side on
/// every core the process may run on (machine::usableCores); the output keeps their order and
/// does not depend on the number of cores.
/// The readable summary of each fit ends with its seven parameter texts on a line of their own.
/// Returns 0 when every file was fitted, 1 when some failed (its message on `err` and in its
/// JSON "error"; the others still answered), 2 for a wrong call.
int runFitCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

/// The text of --help.
std::string fitUsageText();

}  // namespace cli

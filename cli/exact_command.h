#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace cli {

/// solariv-exact: the exact figures (and, with --points N, N points of the curve from 0 V to
/// Voc) of every group of seven parameter texts, or of the default inputs.
/// Returns 0 when every cell was answered, 1 when some cell failed (its message on `err` and
/// in its JSON "error"; the others still answered), 2 for a wrong call.
int runExactCommand(const std::vector<std::string>& arguments, std::ostream& out,
                    std::ostream& err);

/// The text of --help.
std::string exactUsageText();

}  // namespace cli

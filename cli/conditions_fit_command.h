#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace cli {

/// solariv-fit --conditions: one device's reference parameters (at 1000 W/m² and 25 °C)
/// fitted to curves measured at several irradiances and temperatures at once, through the De
/// Soto or the PVsyst law, αsc given or fitted; each file's G and T from its header lines
/// ("# G = 800 W/m2", "# T = 45 C") or from a manifest (--manifest, conditions/manifest.h).
/// Prints the reference parameters with their standard errors and each curve's
/// RMSE and Pmax error, or JSON. Returns 0 for a converged fit, 1 when a file, its conditions
/// or the fit fail (one line on `err`, nothing on `out`), 2 for a wrong call.
int runConditionsFitCommand(const std::vector<std::string>& arguments, std::ostream& out,
                            std::ostream& err);

std::string conditionsFitUsageText();

}  // namespace cli

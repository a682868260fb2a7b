#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace cli {

/// solariv-translate: one measured curve from the conditions it was measured at (its header's
/// "# G = …" and "# T = …" lines, or --G and --T) to others (STC by default), by the model
/// (the curve's fit, or with --manifest the device fitted to a set of its curves, then the De
/// Soto law; the measured points moved by the model's change) or by IEC 60891 procedure 1 or
/// 2 with given coefficients or coefficients found from the set. Prints the translated points
/// as a curve file the program reads again (its G and T in the header), with the points' own
/// figures and, for the model, the figures of the fitted device at the new conditions and at
/// STC with their standard uncertainties, as comment lines; or JSON. Returns 0 for an answer, 1
/// when the file or the fit fails (one line on `err`, nothing on `out`), 2 for a wrong call.
int runTranslateCommand(const std::vector<std::string>& arguments, std::ostream& out,
                        std::ostream& err);

/// The text of --help.
std::string translateUsageText();

}  // namespace cli

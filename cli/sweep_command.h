#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace cli {

/// @brief solariv-sweep as a function: runs the call's START runs and prints their results.
///
/// The runs share one window state that starts as a new window whose 313 × 313 chart has been
/// drawn once. Returns the exit status: 0 when every run ended normally, 1 when a run ended
/// with an error (its message on `err`, the later runs not made, everything before printed),
/// 2 for a wrong call (the usage on `err`).
int runSweepCommand(const std::vector<std::string>& arguments, std::ostream& out,
                    std::ostream& err);

}  // namespace cli

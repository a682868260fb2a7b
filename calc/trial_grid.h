#pragma once

#include <cstddef>
#include <span>

namespace calc {

/// @brief The sweep's trial currents, as the scan produces them: the running sums
/// −0.0051, −0.0051 + 1e-7, … while below 0.01, each rounded to double.
///
/// Every voltage scans the same 151,001 values; they are computed when the program is built
/// and kept in its read-only data.
struct TrialGrid {
  std::span<const double> currents;  ///< [A], 151,001 values, the last 0.00999999999999532
  double endSum;                     ///< the sum that ended the scan: 0.01000009999999532
};

const TrialGrid& trialGrid();

}  // namespace calc

#pragma once

#include <optional>
#include <vector>

#include "model/curve_samples.h"

namespace analysis {

/// @brief What the analysis chart shows, in V and A (drawn in V and mA).
struct ChartContent {
  std::vector<model::CurvePoint> exact;     ///< the input boxes' cell, red line
  std::vector<model::CurvePoint> measured;  ///< the loaded curve, black markers
  std::vector<model::CurvePoint> fitted;    ///< the fitted cell, blue line
  std::optional<model::CurvePoint> exactMaximumPower, fittedMaximumPower;
  /// The view "STC に換算": the measured points and the fitted device at STC, empty when not
  /// shown.
  std::vector<model::CurvePoint> stcMeasured;  ///< green markers
  std::vector<model::CurvePoint> stcFitted;    ///< green line
};

/// @brief How the chart shows its content: which of it, and what its axes are scaled to.
struct ChartView {
  bool exact = true, measured = true, fitted = true, maximumPower = true;
  /// The axes cover the measured points alone while there are any (and they are shown), so
  /// that a cell of another size in the input boxes cannot squash them; otherwise everything
  /// shown.
  bool scaleToMeasurement = true;
};

}  // namespace analysis

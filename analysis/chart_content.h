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
};

}  // namespace analysis

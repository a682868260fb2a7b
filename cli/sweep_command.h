#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "chart/glyph_source.h"
#include "chart/raster_canvas.h"

namespace cli {

/// What --plot needs and the headless core does not have: the labels' glyphs, and a way to
/// write the chart as a PNG file (false when it cannot be written).
struct ChartOutput {
  const chart::GlyphSource* glyphs = nullptr;
  std::function<bool(const chart::RasterCanvas& chart, const std::string& fileName)> writePng;
};

/// @brief solariv-sweep as a function: runs the call's START runs and prints their results.
///
/// The runs share one window state that starts as a new window whose 313 × 313 chart has been
/// drawn once. Returns the exit status: 0 when every run ended normally, 1 when a run ended
/// with an error (its message on `err`, the later runs not made, everything before printed),
/// 2 for a wrong call (the usage on `err`). With --plot the chart is written after the runs,
/// also after an error; a chart that cannot be written gives status 1.
int runSweepCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                    const ChartOutput* chartOutput = nullptr);

}  // namespace cli

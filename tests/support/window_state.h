#pragma once

#include "calc/working_values.h"
#include "chart/chart_geometry.h"
#include "chart/draw_graph.h"
#include "chart/raster_canvas.h"

namespace testing_support {

/// The working values of a new window after its chart was drawn once.
inline calc::WorkingValues freshWindowState() {
  calc::WorkingValues w;
  chart::RasterCanvas canvas(chart::windowChartSize, chart::windowChartSize, nullptr);
  chart::ChartGeometry geometry;
  chart::DrawGraph(canvas, chart::windowChartSize, chart::windowChartSize, geometry);
  chart::storeGeometry(geometry, w);
  return w;
}

}  // namespace testing_support

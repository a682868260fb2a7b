#pragma once

#include "canvas.h"
#include "chart_geometry.h"

namespace chart {

/// Measures the chart and draws it empty on `canvas`, in this order: the white field framed by
/// the pen the canvas holds (black before the first draw, blue after); 20 blue grid columns at
/// the running sums 0, 0.05·W, … while < W and 20 rows likewise; the two blue axes, 3 pixels
/// wide, at OriginY = 0.2·H (V axis) and OriginX = 0.2·W (I axis); then the sixteen labels at
/// fixed pixel offsets from the origin, each on a white cell. Leaves the pen blue, 1 pixel wide,
/// and the fill colour white. At 313 × 313: GridStepX = 15.65, OriginX = 62.6.
void DrawGraph(Canvas& canvas, int width, int height, ChartGeometry& geometry);

}  // namespace chart

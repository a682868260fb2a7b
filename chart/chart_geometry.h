#pragma once

namespace chart {

/// The window's fixed chart, width and height [pixels].
inline constexpr int windowChartSize = 313;

/// @brief The chart's measures as the last draw left them, in pixels, unrounded.
struct ChartGeometry {
  double GraphWidth = 0;   ///< chart width
  double GraphHeight = 0;  ///< chart height
  double GridX = 0;        ///< running x of the vertical grid lines (its final sum after a draw)
  double GridY = 0;        ///< running y of the horizontal grid lines
  double GridStepX = 0;    ///< 0.05 × GraphWidth
  double GridStepY = 0;    ///< 0.05 × GraphHeight
  double OriginX = 0;      ///< 0.2 × GraphWidth: x of the line V = 0
  double OriginY = 0;      ///< 0.2 × GraphHeight: y of the line I = 0
};

/// Copies the measures into a state that names the same eight members (the window's working
/// values), without this module knowing that state.
template <class State>
void storeGeometry(const ChartGeometry& g, State& state) {
  state.GraphWidth = g.GraphWidth;
  state.GraphHeight = g.GraphHeight;
  state.GridX = g.GridX;
  state.GridY = g.GridY;
  state.GridStepX = g.GridStepX;
  state.GridStepY = g.GridStepY;
  state.OriginX = g.OriginX;
  state.OriginY = g.OriginY;
}

}  // namespace chart

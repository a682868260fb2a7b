#include "draw_graph.h"

#include <cmath>

namespace chart {
namespace {

/// Every coordinate the chart computes reaches the canvas truncated toward zero.
int px(double value) { return static_cast<int>(std::trunc(value)); }

struct Label {
  const char* text;
  int dx, dy;  ///< top left of the text cell, from the origin; fixed, not scaled with the chart
};

constexpr Label labels[] = {
    {"0", -10, 5},   {"-0.1", -40, 5},  {"0.1", 25, 5},    {"0.2", 58, 5},
    {"0.3", 90, 5},  {"0.4", 121, 5},   {"0.5", 153, 5},   {"0.6", 183, 5},
    {"0.7", 213, 5}, {"-5", -15, 74},   {"-10", -20, 152}, {"-15", -20, 230},
    {"V", 221, -15}, {"[V]", 232, -15}, {"I", -10, -60},   {"[mA]", -29, -45},
};

}  // namespace

void DrawGraph(Canvas& canvas, int width, int height, ChartGeometry& g) {
  g.GraphWidth = width;
  g.GraphHeight = height;
  canvas.setFillColour(clWhite);
  // The frame takes whatever pen the canvas holds: black only at the very first draw.
  canvas.rectangle(0, 0, px(g.GraphWidth), px(g.GraphHeight));

  g.GridStepX = 0.05 * g.GraphWidth;
  canvas.setPenColour(clBlue);
  for (g.GridX = 0; g.GridX < g.GraphWidth; g.GridX = g.GridX + g.GridStepX) {
    canvas.moveTo(px(g.GridX), 0);
    canvas.lineTo(px(g.GridX), px(g.GraphHeight));
  }
  g.GridStepY = 0.05 * g.GraphHeight;
  for (g.GridY = 0; g.GridY < g.GraphHeight; g.GridY = g.GridY + g.GridStepY) {
    canvas.moveTo(0, px(g.GridY));
    canvas.lineTo(px(g.GraphWidth), px(g.GridY));
  }

  g.OriginX = 0.2 * g.GraphWidth;
  g.OriginY = 0.2 * g.GraphHeight;
  canvas.setPenWidth(3);
  canvas.moveTo(0, px(g.OriginY));
  canvas.lineTo(px(g.GraphWidth), px(g.OriginY));
  canvas.moveTo(px(g.OriginX), 0);
  canvas.lineTo(px(g.OriginX), px(g.GraphHeight));
  canvas.setPenWidth(1);

  for (const Label& label : labels) {
    canvas.textOut(px(g.OriginX + label.dx), px(g.OriginY + label.dy), label.text);
  }
}

}  // namespace chart

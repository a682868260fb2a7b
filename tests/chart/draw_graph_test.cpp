#include "chart/draw_graph.h"

#include <gtest/gtest.h>

#include <set>

#include "chart/raster_canvas.h"
#include "support/fixed_glyphs.h"

namespace {

using chart::clBlack;
using chart::clBlue;
using chart::clRed;
using chart::clWhite;

const std::set<int> gridLines313 = {0,   15,  31,  46,  62,  78,  93,  109, 125, 140,
                                    156, 172, 187, 203, 219, 234, 250, 266, 281, 297};

struct Chart {
  testing_support::FixedGlyphs glyphs;
  chart::RasterCanvas canvas;
  chart::ChartGeometry geometry;
  Chart(int width, int height) : canvas(width, height, &glyphs) {}
  void draw() { chart::DrawGraph(canvas, canvas.width(), canvas.height(), geometry); }
};

TEST(DrawGraph, GeometryAt313) {
  Chart c(313, 313);
  c.draw();
  EXPECT_EQ(c.geometry.GraphWidth, 313);
  EXPECT_EQ(c.geometry.GraphHeight, 313);
  EXPECT_EQ(c.geometry.GridStepX, 0.05 * 313);
  EXPECT_DOUBLE_EQ(c.geometry.GridStepY, 15.65);
  EXPECT_EQ(c.geometry.OriginX, 0.2 * 313);
  EXPECT_DOUBLE_EQ(c.geometry.OriginY, 62.6);
  EXPECT_EQ(c.geometry.GridX, 313);  // the running sum ends on exactly 313, drawing nothing there
  EXPECT_EQ(c.geometry.GridY, 313);
}

// Row 200 and column 270 cross no label, so they show the bare grid.
TEST(DrawGraph, GridAndAxesAt313) {
  Chart c(313, 313);
  c.draw();
  for (int x = 0; x < 312; ++x) {
    const bool line = gridLines313.count(x) || (x >= 61 && x <= 63);
    EXPECT_EQ(c.canvas.pixel(x, 200), line ? clBlue : clWhite) << "column " << x;
  }
  for (int y = 0; y < 312; ++y) {
    const bool line = gridLines313.count(y) || (y >= 61 && y <= 63);
    EXPECT_EQ(c.canvas.pixel(270, y), line ? clBlue : clWhite) << "row " << y;
  }
  for (int k = 0; k < 313; k += 7) {
    for (int axis = 61; axis <= 63; ++axis) {
      if (k >= 2 && k < 20) continue;  // "I" and "[mA]" stand left of the current axis there
      EXPECT_EQ(c.canvas.pixel(k, axis), clBlue) << k << ", " << axis;
      EXPECT_EQ(c.canvas.pixel(axis, k), clBlue) << axis << ", " << k;
    }
  }
}

// The frame is drawn with the pen the canvas holds: black on a new canvas. The left and top
// edges lie under the first grid lines; the right and bottom edges stay black except where the
// grid lines and the axes run across them (a line includes every pixel but its end point).
TEST(DrawGraph, FrameIsBlackAtTheFirstDrawAndBlueAfter) {
  Chart c(313, 313);
  c.draw();
  for (int k = 0; k < 313; ++k) {
    const bool crossed = gridLines313.count(k) || (k >= 61 && k <= 63);
    EXPECT_EQ(c.canvas.pixel(312, k), crossed ? clBlue : clBlack) << "right edge, row " << k;
    EXPECT_EQ(c.canvas.pixel(k, 312), crossed ? clBlue : clBlack) << "bottom edge, column " << k;
    EXPECT_EQ(c.canvas.pixel(0, k), clBlue) << "left edge, row " << k;
    EXPECT_EQ(c.canvas.pixel(k, 0), clBlue) << "top edge, column " << k;
  }
  c.draw();
  for (int k = 0; k < 313; ++k) {
    EXPECT_EQ(c.canvas.pixel(312, k), clBlue) << "right edge, row " << k;
    EXPECT_EQ(c.canvas.pixel(k, 312), clBlue) << "bottom edge, column " << k;
  }
}

TEST(DrawGraph, LabelCellsInterruptTheGrid) {
  Chart c(313, 313);
  c.draw();
  // "0.1" stands at (87, 67), 18 × 12 with these glyphs, over grid column 93.
  EXPECT_EQ(c.canvas.pixel(93, 70), clWhite);
  EXPECT_EQ(c.canvas.pixel(93, 66), clBlue);
  EXPECT_EQ(c.canvas.pixel(93, 79), clBlue);
  EXPECT_EQ(c.canvas.pixel(88, 69), clBlack);  // the first glyph's dot
  // "-15" at (42, 292) covers grid row 297 from column 42 to 59.
  EXPECT_EQ(c.canvas.pixel(42, 297), clWhite);
  EXPECT_EQ(c.canvas.pixel(59, 297), clWhite);
  EXPECT_EQ(c.canvas.pixel(41, 297), clBlue);
  EXPECT_EQ(c.canvas.pixel(60, 297), clBlue);
  // "I" at (52, 2) and "[mA]" at (33, 17): cells at the fixed offsets from the origin.
  EXPECT_EQ(c.canvas.pixel(53, 4), clBlack);
  EXPECT_EQ(c.canvas.pixel(46, 15), clBlue);
  EXPECT_EQ(c.canvas.pixel(46, 17), clWhite);
}

TEST(DrawGraph, NothingIsDrawnOutsideTheChart) {
  Chart c(313, 313);
  c.draw();
  const auto before = c.canvas.argb();
  for (auto [x, y] : {std::pair{-1, 5}, {313, 0}, {0, 313}, {5, -1}, {-2147483647, 2147483647}}) {
    c.canvas.setPixel(x, y, clRed);
  }
  EXPECT_EQ(c.canvas.argb(), before);

  // A chart too small for its labels clips them at its edges (the sanitized build sees any
  // write past them), and its geometry is that of its own size.
  Chart small(40, 30);
  small.draw();
  EXPECT_EQ(small.geometry.OriginX, 0.2 * 40);
  EXPECT_EQ(small.geometry.OriginY, 0.2 * 30);
}

TEST(DrawGraph, ClipRegionRedrawsOnlyThatPart) {
  Chart c(313, 313);
  c.draw();
  c.canvas.setPixel(100, 100, clRed);
  c.canvas.setPixel(200, 200, clRed);
  c.canvas.setPixel(255, 20, clRed);
  c.canvas.setClipRegion({{90, 90, 20, 20}, {240, 10, 20, 20}});
  c.draw();
  c.canvas.clearClipRegion();
  EXPECT_EQ(c.canvas.pixel(100, 100), clWhite);
  EXPECT_EQ(c.canvas.pixel(255, 20), clWhite);
  EXPECT_EQ(c.canvas.pixel(200, 200), clRed);
  // Outside the region the first draw's black frame survives the second draw.
  EXPECT_EQ(c.canvas.pixel(312, 100), clBlack);
}

TEST(DrawGraph, OtherSizesScaleTheGridButNotTheLabels) {
  Chart c(400, 300);
  c.draw();
  EXPECT_EQ(c.geometry.OriginX, 80);
  EXPECT_EQ(c.geometry.OriginY, 60);
  for (int x = 0; x < 399; ++x) {
    const bool line = x % 20 == 0 || (x >= 79 && x <= 81);
    EXPECT_EQ(c.canvas.pixel(x, 250), line ? clBlue : clWhite) << "column " << x;
  }
  for (int y = 0; y < 299; ++y) {
    const bool line = y % 15 == 0 || (y >= 59 && y <= 61);
    EXPECT_EQ(c.canvas.pixel(390, y), line ? clBlue : clWhite) << "row " << y;
  }
  // "0.1" keeps its offset (+25, +5) from the origin: its cell starts at (105, 65).
  EXPECT_EQ(c.canvas.pixel(106, 67), clBlack);
  EXPECT_EQ(c.canvas.pixel(105, 65), clWhite);
  // "-0.1" at (40, 65), 24 pixels wide, now covers grid column 60 instead of naming it.
  EXPECT_EQ(c.canvas.pixel(60, 66), clWhite);
  EXPECT_EQ(c.canvas.pixel(60, 80), clBlue);
}

}  // namespace

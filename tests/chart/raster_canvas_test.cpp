/*
 * Tests the raster canvas on canvases of a few pixels: each test sets pen, fill, font or clip
 * state, draws with moveTo/lineTo, rectangle, textOut or setPixel, then reads pixels back to check
 * exactly which ones changed. A new canvas is white and draws with a black one-pixel pen, and each
 * later colour or width setting stays in force for the draws after it. Only the text test gets
 * FixedGlyphs; the others pass null for the glyphs because they draw no text.
 */
#include "chart/raster_canvas.h"

#include <gtest/gtest.h>

#include "support/fixed_glyphs.h"

namespace {

using chart::clBlack;
using chart::clBlue;
using chart::clRed;
using chart::clWhite;

TEST(RasterCanvas, NewCanvasIsWhiteWithABlackOnePixelPen) {
  chart::RasterCanvas canvas(10, 10, nullptr);
  EXPECT_EQ(canvas.pixel(3, 3), clWhite);
  canvas.moveTo(0, 5);
  canvas.lineTo(10, 5);
  EXPECT_EQ(canvas.pixel(4, 5), clBlack);
  EXPECT_EQ(canvas.pixel(4, 4), clWhite);
  EXPECT_EQ(canvas.pixel(4, 6), clWhite);
}

TEST(RasterCanvas, LinesLeaveOutTheirEndPoint) {
  chart::RasterCanvas canvas(10, 10, nullptr);
  canvas.moveTo(2, 1);
  canvas.lineTo(7, 1);
  EXPECT_EQ(canvas.pixel(2, 1), clBlack);
  EXPECT_EQ(canvas.pixel(6, 1), clBlack);
  EXPECT_EQ(canvas.pixel(7, 1), clWhite);
  canvas.lineTo(7, 6);  // the current position moved to (7, 1)
  EXPECT_EQ(canvas.pixel(7, 1), clBlack);
  EXPECT_EQ(canvas.pixel(7, 5), clBlack);
  EXPECT_EQ(canvas.pixel(7, 6), clWhite);
  canvas.moveTo(0, 9);
  canvas.lineTo(3, 6);  // a diagonal: one pixel a step
  EXPECT_EQ(canvas.pixel(0, 9), clBlack);
  EXPECT_EQ(canvas.pixel(1, 8), clBlack);
  EXPECT_EQ(canvas.pixel(2, 7), clBlack);
  EXPECT_EQ(canvas.pixel(3, 6), clWhite);
}

// A width-3 pen spreads one pixel to each side of the line's row or column. The checks read column
// 8 and row 8 so that the other line never crosses them.
TEST(RasterCanvas, WideLinesCoverTheRowsCentredOnThem) {
  chart::RasterCanvas canvas(10, 10, nullptr);
  canvas.setPenColour(clBlue);
  canvas.setPenWidth(3);
  canvas.moveTo(0, 5);
  canvas.lineTo(10, 5);
  canvas.moveTo(2, 0);
  canvas.lineTo(2, 10);
  for (int y = 0; y < 10; ++y) {
    EXPECT_EQ(canvas.pixel(8, y), y >= 4 && y <= 6 ? clBlue : clWhite) << "row " << y;
  }
  for (int x = 0; x < 10; ++x) {
    EXPECT_EQ(canvas.pixel(x, 8), x >= 1 && x <= 3 ? clBlue : clWhite) << "column " << x;
  }
}

TEST(RasterCanvas, RectangleFillsAndOutlinesItsArea) {
  chart::RasterCanvas canvas(10, 10, nullptr);
  canvas.setFillColour(clRed);
  canvas.setPenColour(clBlue);
  // The right and bottom bounds are exclusive: rectangle(2, 3, 6, 8) covers x 2 to 5 and y 3 to 7.
  // The fill takes the fill colour and the border pixels take the pen colour.
  canvas.rectangle(2, 3, 6, 8);
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 10; ++x) {
      const bool inside = x >= 2 && x <= 5 && y >= 3 && y <= 7;
      const bool outline = inside && (x == 2 || x == 5 || y == 3 || y == 7);
      EXPECT_EQ(canvas.pixel(x, y), outline ? clBlue : inside ? clRed : clWhite) << x << ", " << y;
    }
  }
}

TEST(RasterCanvas, TextPaintsItsCellThenItsGlyphs) {
  testing_support::FixedGlyphs glyphs;
  chart::RasterCanvas canvas(30, 20, &glyphs);
  canvas.setFillColour(clRed);
  canvas.setFontColour(clBlue);
  // The cell spans rows 4 to 15, that is 4 + 12 − 1, so row 16 stays white. Columns past 29 lie
  // off the canvas and are clipped.
  canvas.textOut(20, 4, "ab");  // 12 × 12, running off the right edge
  EXPECT_EQ(canvas.pixel(20, 4), clRed);
  EXPECT_EQ(canvas.pixel(29, 15), clRed);
  EXPECT_EQ(canvas.pixel(21, 6), clBlue);
  EXPECT_EQ(canvas.pixel(27, 6), clBlue);
  EXPECT_EQ(canvas.pixel(19, 4), clWhite);
  EXPECT_EQ(canvas.pixel(20, 16), clWhite);
}

TEST(RasterCanvas, ClipRegionLimitsEveryOperation) {
  chart::RasterCanvas canvas(10, 10, nullptr);
  // The region is x, y, width, height, so only columns 0 to 4 can be written. The white pixel at
  // column 5 confirms this.
  canvas.setClipRegion({{0, 0, 5, 10}});
  canvas.setFillColour(clRed);
  canvas.rectangle(0, 0, 10, 10);
  canvas.setPixel(7, 7, clBlue);
  EXPECT_EQ(canvas.pixel(4, 4), clRed);
  EXPECT_EQ(canvas.pixel(5, 4), clWhite);
  EXPECT_EQ(canvas.pixel(7, 7), clWhite);
  // An empty region blocks every write, while clearClipRegion removes clipping altogether, as the
  // next two writes show.
  canvas.setClipRegion({});
  canvas.setPixel(1, 1, clBlue);
  EXPECT_EQ(canvas.pixel(1, 1), clRed);
  canvas.clearClipRegion();
  canvas.setPixel(7, 7, clBlue);
  EXPECT_EQ(canvas.pixel(7, 7), clBlue);
}

}  // namespace

/*
 * Draws the chart into an in-memory ARGB pixel buffer that starts white. Every write goes through
 * put, which drops pixels outside the buffer and, while a clip region is set, pixels outside all
 * of its rectangles. penDot widens a point to the pen's square, and line, lineTo and rectangle
 * build on it. Text arrives from the GlyphSource as coverage, blended between the fill and font
 * colours.
 */
#include "raster_canvas.h"

#include <cstdlib>
#include <utility>

namespace chart {
namespace {

uint32_t toArgb(Colour c) {
  return 0xFF000000u | (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b;
}

uint8_t blend(uint8_t back, uint8_t front, uint8_t coverage) {
  // Rounds the weighted mean to nearest: coverage 128 over a white back with a black front gives
  // (255 × 127 + 127) / 255 = 127.
  return static_cast<uint8_t>((back * (255 - coverage) + front * coverage + 127) / 255);
}

}  // namespace

// Negative sizes become 0, giving an empty buffer on which every put is dropped.
RasterCanvas::RasterCanvas(int width, int height, const GlyphSource* glyphs)
    : width_(width < 0 ? 0 : width),
      height_(height < 0 ? 0 : height),
      glyphs_(glyphs),
      pixels_(size_t(width_) * size_t(height_), toArgb(clWhite)) {}

Colour RasterCanvas::pixel(int x, int y) const {
  // at() throws std::out_of_range for an index past the buffer.
  const uint32_t p = pixels_.at(size_t(y) * size_t(width_) + size_t(x));
  return Colour{uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)};
}

void RasterCanvas::setClipRegion(std::vector<PixelRect> region) {
  clip_ = std::move(region);
  clipped_ = true;
}

void RasterCanvas::clearClipRegion() {
  clip_.clear();
  clipped_ = false;
}

void RasterCanvas::put(int x, int y, Colour colour) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  if (clipped_) {
    bool inside = false;
    for (const PixelRect& r : clip_) inside = inside || r.contains(x, y);
    if (!inside) return;
  }
  pixels_[size_t(y) * size_t(width_) + size_t(x)] = toArgb(colour);
}

void RasterCanvas::penDot(int x, int y) {
  // Width 3 gives before 1 and offsets −1 … 1. Width 2 gives offsets 0 … 1, the extra pixel after
  // the point. Width 0 draws nothing.
  const int before = (penWidth_ - 1) / 2;
  for (int dy = -before; dy < penWidth_ - before; ++dy) {
    for (int dx = -before; dx < penWidth_ - before; ++dx) put(x + dx, y + dy, pen_);
  }
}

void RasterCanvas::line(int x0, int y0, int x1, int y1) {
  // Bresenham, the end point left out as the window toolkit draws lines.
  const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  // Error term of integer Bresenham. The loop stops on reaching (x1, y1) before drawing it, so a
  // zero-length line draws nothing.
  int error = dx + dy;
  while (x0 != x1 || y0 != y1) {
    penDot(x0, y0);
    const int e2 = 2 * error;
    if (e2 >= dy) {
      error += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      error += dx;
      y0 += sy;
    }
  }
}

void RasterCanvas::rectangle(int x1, int y1, int x2, int y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  for (int y = y1; y < y2; ++y) {
    for (int x = x1; x < x2; ++x) put(x, y, fill_);
  }
  // An empty box gets no outline, so right and bottom never fall before x1 or y1.
  if (x2 - x1 < 1 || y2 - y1 < 1) return;
  const int right = x2 - 1, bottom = y2 - 1;
  for (int x = x1; x <= right; ++x) {
    penDot(x, y1);
    penDot(x, bottom);
  }
  for (int y = y1; y <= bottom; ++y) {
    penDot(x1, y);
    penDot(right, y);
  }
}

void RasterCanvas::moveTo(int x, int y) {
  x_ = x;
  y_ = y;
}

void RasterCanvas::lineTo(int x, int y) {
  line(x_, y_, x, y);
  x_ = x;
  y_ = y;
}

void RasterCanvas::textOut(int x, int y, std::string_view text) {
  // Without a glyph source, text is skipped silently.
  if (glyphs_ == nullptr) return;
  const GlyphImage image = glyphs_->render(text);
  for (int row = 0; row < image.height; ++row) {
    for (int column = 0; column < image.width; ++column) {
      // Coverage 0 leaves the fill colour, so the whole cell, background included, is painted.
      const uint8_t coverage = image.coverage[size_t(row) * size_t(image.width) + size_t(column)];
      const Colour c{blend(fill_.r, font_.r, coverage), blend(fill_.g, font_.g, coverage),
                     blend(fill_.b, font_.b, coverage)};
      put(x + column, y + row, c);
    }
  }
}

}  // namespace chart

#pragma once

#include <cstdint>
#include <vector>

#include "canvas.h"
#include "glyph_source.h"

namespace chart {

/// A rectangle of pixels: columns left … left + width − 1, rows top … top + height − 1.
struct PixelRect {
  int left = 0, top = 0, width = 0, height = 0;
  bool contains(int x, int y) const {
    return x >= left && y >= top && x - left < width && y - top < height;
  }
};

/// @brief The chart's pixels in memory, drawn exactly as the Canvas operations say.
///
/// The window shows this buffer, so what the tests read here is what the user sees. Drawing is
/// clipped to the buffer and, while a clip region is set, to that region too: a repaint of part
/// of the chart redraws only that part. A new canvas has a black one-pixel pen, a white fill
/// colour and black text, and its pixels are white.
class RasterCanvas : public Canvas {
 public:
  /// `glyphs` must outlive the canvas; it may be null when no text is drawn.
  RasterCanvas(int width, int height, const GlyphSource* glyphs);

  int width() const { return width_; }
  int height() const { return height_; }
  Colour pixel(int x, int y) const;
  /// Row-major pixels as 0xFFRRGGBB, ready to be shown as a 32-bit image.
  const std::vector<uint32_t>& argb() const { return pixels_; }

  /// Restricts drawing to the union of `region` (and the buffer); an empty list draws nothing.
  void setClipRegion(std::vector<PixelRect> region);
  void clearClipRegion();
  void setFontColour(Colour colour) { font_ = colour; }

  void setFillColour(Colour colour) override { fill_ = colour; }
  void rectangle(int x1, int y1, int x2, int y2) override;
  void setPenColour(Colour colour) override { pen_ = colour; }
  void setPenWidth(int width) override { penWidth_ = width < 1 ? 1 : width; }
  void moveTo(int x, int y) override;
  void lineTo(int x, int y) override;
  void textOut(int x, int y, std::string_view text) override;
  void setPixel(int x, int y, Colour colour) override { put(x, y, colour); }

 private:
  void put(int x, int y, Colour colour);
  void penDot(int x, int y);  ///< the pen's square, penWidth_ wide, centred on (x, y)
  void line(int x0, int y0, int x1, int y1);

  int width_, height_;
  const GlyphSource* glyphs_;
  std::vector<uint32_t> pixels_;
  bool clipped_ = false;
  std::vector<PixelRect> clip_;
  Colour fill_ = clWhite, pen_ = clBlack, font_ = clBlack;
  int penWidth_ = 1;
  int x_ = 0, y_ = 0;
};

}  // namespace chart

#pragma once

#include <string_view>

#include "colour.h"

namespace chart {

/// @brief The drawing operations the chart is made of; any raster canvas that offers them serves.
///
/// Coordinates are chart pixels, (0, 0) top left, y downward. Fill colour, pen and font
/// persist from one call to the next. Everything is clipped to the chart.
class Canvas {
 public:
  virtual ~Canvas() = default;

  /// Colour of rectangle interiors and of the background of text.
  virtual void setFillColour(Colour colour) = 0;
  /// Fills columns x1 … x2 − 1, rows y1 … y2 − 1 and outlines them with the pen: with a
  /// one-pixel pen the outline lies on columns x1 and x2 − 1 and rows y1 and y2 − 1.
  virtual void rectangle(int x1, int y1, int x2, int y2) = 0;
  virtual void setPenColour(Colour colour) = 0;
  /// A line of width w covers the w rows (or columns) centred on its coordinate.
  virtual void setPenWidth(int width) = 0;
  virtual void moveTo(int x, int y) = 0;
  /// Draws from the current position to (x, y), the end point excluded; (x, y) becomes current.
  virtual void lineTo(int x, int y) = 0;
  /// Paints the text's cell, top left at (x, y), in the fill colour, then its glyphs.
  virtual void textOut(int x, int y, std::string_view text) = 0;
  /// Writes one pixel; outside the chart nothing happens.
  virtual void setPixel(int x, int y, Colour colour) = 0;
};

}  // namespace chart

#pragma once

#include <QRegion>
#include <QWidget>
#include <functional>

#include "chart/raster_canvas.h"

namespace app {

/// @brief The chart control: a fixed raster of pixels that the program draws on, shown as is.
///
/// Qt paints this widget from the raster and never erases it. Only when the window system asks
/// for part of the chart to be repainted (TForm1 sees the window's expose events) does
/// repaintArea() run the OnPaint handler with the canvas clipped to that part, which draws the
/// empty chart there. The program's own drawing (the red points of a run) is only shown.
class TPaintBox : public QWidget {
 public:
  TPaintBox(QWidget* parent, int width, int height, const chart::GlyphSource* glyphs);

  chart::RasterCanvas& Canvas() { return canvas_; }
  const chart::RasterCanvas& Canvas() const { return canvas_; }

  /// The paint handler; it receives this control as Sender.
  std::function<void(QObject* Sender)> OnPaint;

  /// The window system asks for `area` (in this widget's coordinates) to be repainted.
  void repaintArea(const QRegion& area);

  /// Writes one pixel and shows it, without drawing anything else.
  void setPixel(int x, int y, chart::Colour colour);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  chart::RasterCanvas canvas_;
};

}  // namespace app

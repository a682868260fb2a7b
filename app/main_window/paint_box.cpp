#include "app/main_window/paint_box.h"

#include <QPaintEvent>
#include <QPainter>
#include <vector>

#include "qtchart/chart_image.h"

namespace app {

TPaintBox::TPaintBox(QWidget* parent, int width, int height, const chart::GlyphSource* glyphs)
    : QWidget(parent), canvas_(width, height, glyphs) {
  setFixedSize(width, height);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPaintBox::repaintArea(const QRegion& area) {
  const QRegion onChart = area & rect();
  if (onChart.isEmpty()) return;
  std::vector<chart::PixelRect> clip;
  for (const QRect& r : onChart) clip.push_back({r.x(), r.y(), r.width(), r.height()});
  canvas_.setClipRegion(std::move(clip));
  if (OnPaint) OnPaint(this);
  canvas_.clearClipRegion();
  update(onChart);
}

void TPaintBox::setPixel(int x, int y, chart::Colour colour) {
  canvas_.setPixel(x, y, colour);
  if (rect().contains(x, y)) update(x, y, 1, 1);
}

void TPaintBox::paintEvent(QPaintEvent* event) {
  const QImage view = qtchart::chartImageView(canvas_);
  QPainter painter(this);
  for (const QRect& r : event->region()) painter.drawImage(r.topLeft(), view, r);
}

}  // namespace app

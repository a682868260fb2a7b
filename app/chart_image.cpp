#include "chart_image.h"

namespace app {

QImage chartImage(const chart::RasterCanvas& canvas) {
  const QImage view(reinterpret_cast<const uchar*>(canvas.argb().data()), canvas.width(),
                    canvas.height(), canvas.width() * 4, QImage::Format_RGB32);
  return view.copy();
}

bool saveChartPng(const chart::RasterCanvas& canvas, const QString& fileName) {
  return chartImage(canvas).save(fileName, "PNG");
}

}  // namespace app

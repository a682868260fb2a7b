#include "qtchart/chart_image.h"

namespace qtchart {

QImage chartImageView(const chart::RasterCanvas& canvas) {
  return QImage(reinterpret_cast<const uchar*>(canvas.argb().data()), canvas.width(),
                canvas.height(), qsizetype(canvas.width()) * 4, QImage::Format_RGB32);
}

QImage chartImage(const chart::RasterCanvas& canvas) { return chartImageView(canvas).copy(); }

bool saveChartPng(const chart::RasterCanvas& canvas, const QString& fileName) {
  return chartImage(canvas).save(fileName, "PNG");
}

}  // namespace qtchart

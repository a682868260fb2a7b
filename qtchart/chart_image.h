#pragma once

#include <QImage>
#include <QString>

#include "chart/raster_canvas.h"

namespace qtchart {

/// The raster's pixels seen as a Qt image, without a copy: valid while the canvas is unchanged.
QImage chartImageView(const chart::RasterCanvas& canvas);

/// The raster's pixels as a Qt image (a copy).
QImage chartImage(const chart::RasterCanvas& canvas);

/// Writes the raster as a PNG file; false when the file cannot be written.
bool saveChartPng(const chart::RasterCanvas& canvas, const QString& fileName);

}  // namespace qtchart

#pragma once

#include <QPainter>
#include <QWidget>
#include <optional>
#include <vector>

#include "analysis/chart_content.h"
#include "chart/plot_axes.h"

namespace app {

using AnalysisChartContent = analysis::ChartContent;

/// Paints `content` into `area`: round axes scaled to every point shown, V to the right and I
/// upward (a lit cell's curve below the V axis), grid, axis titles, a legend of what is shown.
/// The same drawing serves the window, PNG and SVG files. Returns the plot's rectangle and axes
/// (an empty plot when `area` is too small for one).
chart::PlotMapping paintAnalysisChart(QPainter& painter, const QRectF& area,
                                      const AnalysisChartContent& content);

/// @brief The analysis window's chart: repaints its content at whatever size the window gives
/// it, and writes it to a PNG or SVG file.
class TAnalysisChart : public QWidget {
 public:
  explicit TAnalysisChart(QWidget* parent = nullptr);

  void setContent(AnalysisChartContent content);
  const AnalysisChartContent& content() const { return content_; }
  /// The plot's rectangle and axes at the last repaint.
  const chart::PlotMapping& lastPlot() const { return lastPlot_; }

  /// Writes the chart at its present size, as SVG when `fileName` ends in ".svg" (any case),
  /// otherwise as PNG. Throws FileCreateError or StreamWriteError.
  void saveImage(const QString& fileName) const;

  QSize sizeHint() const override { return {560, 440}; }
  QSize minimumSizeHint() const override { return {320, 240}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  AnalysisChartContent content_;
  chart::PlotMapping lastPlot_;
};

}  // namespace app

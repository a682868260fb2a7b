#pragma once

#include <QPainter>
#include <QWidget>
#include <optional>
#include <vector>

#include "analysis/chart_content.h"
#include "chart/plot_axes.h"

namespace app {

using AnalysisChartContent = analysis::ChartContent;
using AnalysisChartView = analysis::ChartView;

/// Paints what `view` shows of `content` into `area`: round axes scaled as `view` says, V to
/// the right and I upward (a lit cell's curve below the V axis), grid, axis titles, a legend of
/// what is shown. Curves are clipped to the plot; markers keep their whole shape on its frame.
/// The same drawing serves the window and the image files; with `svgTexts`, the texts are not
/// drawn but appended to it as SVG <text> elements, each a whole run with stand-in faces.
/// Returns the plot's rectangle and axes (an empty plot when `area` is too small for one).
chart::PlotMapping paintAnalysisChart(QPainter& painter, const QRectF& area,
                                      const AnalysisChartContent& content,
                                      const AnalysisChartView& view = {},
                                      QByteArray* svgTexts = nullptr);

/// @brief The analysis window's chart: repaints its content at whatever size the window gives
/// it, and writes it to a PNG or SVG file.
class TAnalysisChart : public QWidget {
 public:
  explicit TAnalysisChart(QWidget* parent = nullptr);

  void setContent(AnalysisChartContent content);
  const AnalysisChartContent& content() const { return content_; }
  void setView(const AnalysisChartView& view);
  const AnalysisChartView& view() const { return view_; }
  /// The plot's rectangle and axes at the last repaint.
  const chart::PlotMapping& lastPlot() const { return lastPlot_; }

  /// Writes the chart at its present size in the format its name's suffix asks for (any case):
  /// ".png", ".jpg" or ".jpeg", ".svg", ".pdf". Throws calc::Error for another suffix (nothing
  /// is written), FileCreateError or StreamWriteError.
  void saveImage(const QString& fileName) const;

  QSize sizeHint() const override { return {560, 440}; }
  QSize minimumSizeHint() const override { return {320, 240}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  AnalysisChartContent content_;
  AnalysisChartView view_;
  chart::PlotMapping lastPlot_;
};

}  // namespace app

#pragma once

#include <QHash>
#include <QPainter>
#include <QStringList>
#include <QWidget>
#include <optional>
#include <vector>

#include "analysis/chart_content.h"
#include "chart/plot_axes.h"

namespace app {

using AnalysisChartContent = analysis::ChartContent;
using AnalysisChartView = analysis::ChartView;

/// @brief Where the chart's plots came out at a repaint, in the units drawn.
struct AnalysisChartLayout {
  chart::PlotMapping plot;  ///< the curves; y in the display unit, or log10 of it on a log axis
  /// The residuals under it, on the same voltage axis; y in the display unit, or in % of the
  /// measured current on a log axis. None where no residuals are shown.
  std::optional<chart::PlotMapping> residuals;
  analysis::DisplayUnits units;
};

/// The legend's texts for what `view` shows of `content`, in the order drawn: the exact cell,
/// each measured curve (with the count of its points at I = 0 that a log axis cannot show),
/// the fitted cell, its band, the maximum-power points.
QStringList analysisLegendTexts(const AnalysisChartContent& content, const AnalysisChartView& view);

/// Paints what `view` shows of `content` into `area`: round axes scaled as `view` says, V to
/// the right and I upward in the view's units and convention (a lit cell's curve below the V
/// axis in the load convention, above it in the generator one), or |I| on decades; grid, axis
/// titles, a legend of what is shown (a text found in `legendEdits` is replaced by its edit); the
/// residuals in a plot of their own underneath, sharing the voltage axis. Curves are clipped to
/// the plot; markers keep their whole shape on its frame. The same drawing serves the window
/// and the image files; with `svgTexts`, the texts are not drawn but appended to it as SVG
/// <text> elements, each a whole run with stand-in faces. Returns the plots' mappings (an
/// empty plot when `area` is too small for one).
AnalysisChartLayout paintAnalysisChart(QPainter& painter, const QRectF& area,
                                       const AnalysisChartContent& content,
                                       const AnalysisChartView& view = {},
                                       QByteArray* svgTexts = nullptr,
                                       const QHash<QString, QString>& legendEdits = {});

/// The largest side of a chart image [pixels].
constexpr int chartImageLargestSide = 20000;

/// @brief How a chart image is written: its size and the legend's texts.
///   {QSize(1600, 1200), 192, {}} -> 1600 × 1200 pixels, texts and lines twice the screen's,
///                                    192 dpi in the file
///   {{}, 96, {{"実測 a.txt", "試料 A"}}} -> as on the screen, the curve's legend "試料 A"
struct ChartImageOptions {
  QSize pixels;          ///< the raster's size (PNG, JPEG); empty: the chart's own size
  int dotsPerInch = 96;  ///< 96 draws as on the screen; more, larger texts on the same pixels
  QHash<QString, QString> legend;  ///< edited legend texts, by the texts drawn
};

/// @brief The analysis window's chart: repaints its content at whatever size the window gives
/// it, and writes it to an image file.
class TAnalysisChart : public QWidget {
 public:
  explicit TAnalysisChart(QWidget* parent = nullptr);

  void setContent(AnalysisChartContent content);
  const AnalysisChartContent& content() const { return content_; }
  void setView(const AnalysisChartView& view);
  const AnalysisChartView& view() const { return view_; }
  /// The plot's rectangle and axes at the last repaint.
  const chart::PlotMapping& lastPlot() const { return last_.plot; }
  /// Both plots and the units at the last repaint.
  const AnalysisChartLayout& lastLayout() const { return last_; }

  /// Writes the chart as on the screen in the format its name's suffix asks for (any case):
  /// ".png", ".jpg" or ".jpeg" at `options`' size and resolution, ".svg" and ".pdf" at the
  /// chart's present size. Throws calc::Error for another suffix or a side beyond
  /// chartImageLargestSide (nothing is written), FileCreateError or StreamWriteError.
  void saveImage(const QString& fileName, const ChartImageOptions& options = {}) const;

  QSize sizeHint() const override { return {560, 440}; }
  QSize minimumSizeHint() const override { return {320, 240}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  AnalysisChartContent content_;
  AnalysisChartView view_;
  AnalysisChartLayout last_;
};

}  // namespace app

#include "app/analysis_window/analysis_chart.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QPageSize>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPdfWriter>
#include <QPixmap>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>

#include "app/shared/file_writing.h"
#include "calc/errors.h"
#include "qtchart/fonts.h"

namespace app {
namespace {

const QColor exactColour(255, 0, 0), fittedColour(0, 0, 255);
const QColor inkColour(0, 0, 0);  ///< texts, frames, outlines
const QColor stcColour(0, 150, 60);  ///< the view "STC に換算"
const QColor gridColour(225, 225, 225), zeroColour(150, 150, 150);

/// Markers beyond this many are thinned evenly: a file of a million points would otherwise
/// take seconds to repaint at every keystroke.
constexpr std::size_t markerLimit = 4000;

/// The chart's face for an SVG file, followed by faces that stand in for it elsewhere: the
/// design's face exists on few systems outside Japanese Windows.
QByteArray fontFamilies() {
  return "'" + qtchart::gothicFace.toUtf8() +
         "', 'MS PGothic', 'IPAPGothic', 'IPAexGothic', 'Noto Sans CJK JP', "
         "'Hiragino Kaku Gothic ProN', 'Yu Gothic', sans-serif";
}

/// @brief Where the chart's texts go: drawn by the painter, or, for an SVG file, kept as whole
/// runs to be written as one <text> element each (the SVG painter writes a run per script, each
/// at a fixed position, so that "フィットした" falls apart in another face).
struct TextRuns {
  QByteArray* svg = nullptr;  ///< the <text> elements gathered, or null to draw

  /// `text` in `box` as QPainter::drawText(box, flags, text) would place it.
  void draw(QPainter& p, const QRectF& box, int flags, const QString& text) const {
    if (!svg) {
      p.drawText(box, flags, text);
      return;
    }
    const QFontMetricsF metrics(p.font());
    QPointF at(box.left(), box.top() + metrics.ascent());
    const char* anchor = "start";
    if (flags & Qt::AlignHCenter) {
      at.setX(box.center().x());
      anchor = "middle";
    } else if (flags & Qt::AlignRight) {
      at.setX(box.right());
      anchor = "end";
    }
    if (flags & Qt::AlignVCenter)
      at.setY(box.center().y() + (metrics.ascent() - metrics.descent()) / 2);
    const QTransform& t = p.transform();
    const QPointF mapped = t.map(at);
    const double angle = std::atan2(t.m12(), t.m11()) * 180 / M_PI;
    QByteArray element = "<text x=\"" + QByteArray::number(mapped.x()) + "\" y=\"" +
                         QByteArray::number(mapped.y()) + "\" text-anchor=\"" + anchor +
                         "\" font-family=\"" + fontFamilies() + "\" font-size=\"" +
                         QByteArray::number(p.font().pixelSize()) + "\" fill=\"" +
                         p.pen().color().name().toUtf8() + "\"";
    if (angle != 0)
      element += " transform=\"rotate(" + QByteArray::number(angle) + " " +
                 QByteArray::number(mapped.x()) + " " + QByteArray::number(mapped.y()) + ")\"";
    *svg += element + ">" + text.toHtmlEscaped().toUtf8() + "</text>\n";
  }
};

/// A tick's label: fixed with the axis's decimals, or, beyond four of them, with a power of ten
/// ("1.5e-10"), where a row of zeros would hide the digits that differ.
QString tickText(double value, int decimals) {
  const QString text =
      decimals > 4 ? QString::number(value, 'g', 3) : QString::number(value, 'f', decimals);
  return QString(text).replace(u'.', QLocale().decimalPoint());
}

/// 10 to the power `exponent` as a decade's tick label: "10⁻³", "1", "10", "10²".
QString decadeText(double exponent) {
  const int k = int(std::lround(exponent));
  if (k == 0) return QStringLiteral("1");
  if (k == 1) return QStringLiteral("10");
  static const char16_t* const superscripts[] = {u"⁰", u"¹", u"²", u"³", u"⁴",
                                                 u"⁵", u"⁶", u"⁷", u"⁸", u"⁹"};
  QString text = QStringLiteral("10");
  if (k < 0) text += QChar(u'⁻');
  for (QChar digit : QString::number(std::abs(k)))
    text += QString::fromUtf16(superscripts[digit.digitValue()]);
  return text;
}

QColor qColour(chart::Colour c) { return QColor(c.r, c.g, c.b); }

QPen linePen(const QColor& colour, Qt::PenStyle style = Qt::SolidLine) {
  QPen pen(colour, 2, style);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  return pen;
}

/// @brief Where a current goes on the y axis: the display unit's value, or log10 of its
/// magnitude on a logarithmic axis (NaN for I = 0, which a log axis cannot show).
struct CurrentScale {
  analysis::DisplayUnits units;
  bool log = false;

  double operator()(double amperes) const {
    const double shown = units.current(amperes);
    if (!log) return shown;
    return shown == 0 ? std::nan("") : std::log10(std::fabs(shown));
  }
};

/// A residual as the residual plot shows it. On a linear axis measured − fitted in the display
/// unit and convention. On a log axis relative to the measured current, in %: the currents
/// there span decades, so that an absolute residual would show only the misfit of the largest
/// ones, while the eye reads a log axis in ratios (and a dark curve is fitted in relative
/// residuals by default). Points at I = 0 have none there, as they have no place on the axis.
double residualValue(const model::CurvePoint& point, const model::CurvePoint& residual,
                     const CurrentScale& scale) {
  if (!scale.log) return scale.units.current(residual.I);
  return point.I == 0 ? std::nan("") : 100 * residual.I / std::fabs(point.I);
}

/// Points with I = 0 in `points`.
int zeroCurrents(const std::vector<model::CurvePoint>& points) {
  return int(std::count_if(points.begin(), points.end(),
                           [](const model::CurvePoint& point) { return point.I == 0; }));
}

/// A line through the points, broken where a point has no place (a NaN on a log axis).
void drawCurve(QPainter& p, const chart::PlotMapping& map, const std::vector<model::CurvePoint>& c,
               const CurrentScale& scale, const QPen& pen) {
  QPainterPath path;
  bool drawing = false;
  for (const model::CurvePoint& point : c) {
    const double y = scale(point.I);
    if (!std::isfinite(y)) {
      drawing = false;
      continue;
    }
    const QPointF at(map.pixelX(point.V), map.pixelY(y));
    if (drawing)
      path.lineTo(at);
    else
      path.moveTo(at);
    drawing = true;
  }
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  p.drawPath(path);
}

/// The band as one light area between its edges. On a log axis between the edges' magnitudes,
/// and down to the axis's foot where the band reaches I = 0.
void drawBand(QPainter& p, const chart::PlotMapping& map,
              const std::vector<analysis::BandPoint>& band, const CurrentScale& scale,
              const QColor& colour) {
  if (band.size() < 2) return;
  const double foot = map.y.lo - (map.y.hi - map.y.lo);  // below the plot: clipped away
  const auto place = [&](double amperes) {
    const double y = scale(amperes);
    return std::isfinite(y) ? std::clamp(y, foot, map.y.hi + (map.y.hi - map.y.lo)) : foot;
  };
  QPolygonF upper, lower;
  for (const analysis::BandPoint& point : band) {
    double low = place(point.low), high = place(point.high);
    if (scale.log && point.low * point.high <= 0) low = foot;  // the band spans I = 0
    if (low > high) std::swap(low, high);
    upper << QPointF(map.pixelX(point.V), map.pixelY(high));
    lower.prepend(QPointF(map.pixelX(point.V), map.pixelY(low)));
  }
  QColor fill = colour;
  fill.setAlpha(50);
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  p.drawPolygon(upper + lower);
}

void drawMarker(QPainter& p, QPointF at, double radius, const QColor& outline) {
  p.setPen(QPen(outline, 1));
  p.setBrush(Qt::white);
  p.drawEllipse(at, radius, radius);
}

void drawMaximumPower(QPainter& p, QPointF at, const QColor& colour) {
  // A diamond, so that it reads apart from the round markers of the measured points.
  const double r = 5.5;
  const QPointF corners[] = {at + QPointF(0, -r), at + QPointF(r, 0), at + QPointF(0, r),
                             at + QPointF(-r, 0)};
  p.setPen(QPen(inkColour, 1));
  p.setBrush(colour);
  p.drawPolygon(corners, 4);
}

/// @brief The measured points' markers: on pixels each is one stamp of a marker drawn once (a
/// smooth circle per point would cost about 6 µs each at every repaint); in an SVG or PDF file
/// each stays a circle.
class MarkerStamp {
 public:
  MarkerStamp(QPainter& p, const QColor& outline, double radius)
      : outline_(outline), radius_(radius) {
    onPixels_ = p.paintEngine()->type() == QPaintEngine::Raster;
    if (!onPixels_) return;
    const double ratio = p.device()->devicePixelRatioF();
    const double side = 2 * radius + 3;
    stamp_ = QPixmap(QSizeF(side * ratio, side * ratio).toSize());
    stamp_.setDevicePixelRatio(ratio);
    stamp_.fill(Qt::transparent);
    QPainter stampPainter(&stamp_);
    stampPainter.setRenderHint(QPainter::Antialiasing);
    drawMarker(stampPainter, {side / 2, side / 2}, radius, outline);
  }

  void draw(QPainter& p, QPointF at) const {
    const double half = radius_ + 1.5;
    if (onPixels_)
      p.drawPixmap(at - QPointF(half, half), stamp_);
    else
      drawMarker(p, at, radius_, outline_);
  }

 private:
  QColor outline_;
  double radius_;
  bool onPixels_ = false;
  QPixmap stamp_;
};

/// Each series' markers, thinned evenly beyond markerLimit, at the places `place` gives.
template <typename Place>
void drawMarkers(QPainter& p, const std::vector<analysis::MeasuredSeries>& measured, double radius,
                 Place place) {
  for (std::size_t s = 0; s < measured.size(); ++s) {
    const MarkerStamp stamp(p, qColour(measured[s].colour), radius);
    const std::size_t count = measured[s].points.size();
    const std::size_t stride = count / markerLimit + 1;
    for (std::size_t k = 0; k < count; k += stride)
      if (const std::optional<QPointF> at = place(s, k)) stamp.draw(p, *at);
  }
}

struct LegendEntry {
  QString text;
  enum { line, dashedLine, marker, diamond, area } kind;
  QColor colour;
};

void drawLegend(QPainter& p, const QRectF& plot, const std::vector<LegendEntry>& entries,
                const TextRuns& texts) {
  if (entries.empty()) return;
  const QFontMetricsF metrics(p.font());
  const double row = metrics.height() + 4, sample = 28;
  double textWidth = 0;
  for (const LegendEntry& e : entries)
    textWidth = std::max(textWidth, metrics.horizontalAdvance(e.text));
  const QRectF box(plot.left() + 10, plot.top() + 10, sample + textWidth + 24,
                   row * double(entries.size()) + 8);
  p.setPen(QPen(zeroColour, 1));
  p.setBrush(QColor(255, 255, 255, 230));
  p.drawRect(box);
  for (std::size_t k = 0; k < entries.size(); ++k) {
    const LegendEntry& e = entries[k];
    const double y = box.top() + 4 + row * (double(k) + 0.5);
    const QPointF left(box.left() + 8, y), right(box.left() + 8 + sample, y);
    switch (e.kind) {
      case LegendEntry::line:
      case LegendEntry::dashedLine:
        p.setPen(linePen(e.colour, e.kind == LegendEntry::line ? Qt::SolidLine : Qt::DashLine));
        p.drawLine(left, right);
        break;
      case LegendEntry::marker:
        drawMarker(p, (left + right) / 2, 3, e.colour);
        break;
      case LegendEntry::diamond:
        drawMaximumPower(p, (left + right) / 2, e.colour);
        break;
      case LegendEntry::area: {
        QColor fill = e.colour;
        fill.setAlpha(50);
        p.fillRect(QRectF(left.x(), y - 5, sample, 10), fill);
        break;
      }
    }
    p.setPen(inkColour);
    texts.draw(p, QRectF(right.x() + 8, y - row / 2, textWidth + 8, row), Qt::AlignVCenter, e.text);
  }
}

/// @brief What is shown of the content, and nothing else.
struct ShownContent {
  std::vector<model::CurvePoint> exact, fitted;
  std::vector<analysis::MeasuredSeries> measured;
  /// The view "STC に換算" has its own switch in the conditions panel: shown when present.
  std::vector<model::CurvePoint> stcMeasured, stcFitted;
  std::vector<analysis::BandPoint> band;
  std::optional<model::CurvePoint> exactMaximumPower, fittedMaximumPower;

  ShownContent(const AnalysisChartContent& whole, const AnalysisChartView& view) {
    if (view.exact) exact = whole.exact;
    if (view.measured) measured = whole.measured;
    if (view.fitted) fitted = whole.fitted;
    stcMeasured = whole.stcMeasured;
    stcFitted = whole.stcFitted;
    if (view.fitted && view.band) band = whole.fittedBand;
    if (view.exact && view.maximumPower) exactMaximumPower = whole.exactMaximumPower;
    if (view.fitted && view.maximumPower) fittedMaximumPower = whole.fittedMaximumPower;
  }
  bool anyMeasured() const {
    return std::any_of(measured.begin(), measured.end(),
                       [](const analysis::MeasuredSeries& s) { return !s.points.empty(); });
  }
  bool anyResiduals() const {
    return std::any_of(measured.begin(), measured.end(),
                       [](const analysis::MeasuredSeries& s) { return !s.residuals.empty(); });
  }
};

std::vector<LegendEntry> legendEntries(const ShownContent& shown, bool log) {
  std::vector<LegendEntry> legend;
  if (!shown.exact.empty())
    legend.push_back({QStringLiteral("厳密解 (入力欄のセル)"), LegendEntry::line, exactColour});
  for (const analysis::MeasuredSeries& series : shown.measured) {
    if (series.points.empty()) continue;
    QString text = series.label.empty()
                       ? QStringLiteral("実測データ")
                       : QStringLiteral("実測 ") + QString::fromStdString(series.label);
    if (const int zeros = zeroCurrents(series.points); log && zeros > 0)
      text += QStringLiteral(" (I = 0 の %1 点は対数軸に描けません)").arg(zeros);
    legend.push_back({text, LegendEntry::marker, qColour(series.colour)});
  }
  if (!shown.fitted.empty())
    legend.push_back({QStringLiteral("フィットしたセル"), LegendEntry::dashedLine, fittedColour});
  if (!shown.band.empty())
    legend.push_back({QStringLiteral("フィットの 95 % 信頼帯"), LegendEntry::area, fittedColour});
  if (!shown.stcMeasured.empty())
    legend.push_back({QStringLiteral("実測 (STC に換算)"), LegendEntry::marker, stcColour});
  if (!shown.stcFitted.empty())
    legend.push_back({QStringLiteral("フィット (STC)"), LegendEntry::line, stcColour});
  if (shown.exactMaximumPower || shown.fittedMaximumPower)
    legend.push_back({QStringLiteral("最大電力点"), LegendEntry::diamond,
                      shown.exactMaximumPower ? exactColour : fittedColour});
  return legend;
}

/// The y axis's tick labels and their widest one.
struct TickLabels {
  std::vector<double> values;
  QStringList texts;
  double width = 0;

  TickLabels(const chart::RoundAxis& axis, bool decades, const QFontMetricsF& metrics)
      : values(axis.ticks()) {
    for (double tick : values) {
      texts << (decades ? decadeText(tick) : tickText(tick, axis.decimals));
      width = std::max(width, metrics.horizontalAdvance(texts.back()));
    }
  }
};

/// A plot's frame, its horizontal grid and labels, and the vertical grid of the voltages.
void drawFrame(QPainter& p, const chart::PlotMapping& map, const TickLabels& yLabels,
               double labelWidth, bool xLabels, const TextRuns& texts) {
  const QRectF plot(map.left, map.top, map.width, map.height);
  const double line = QFontMetricsF(p.font()).height();
  for (double tick : map.x.ticks()) {
    const double x = map.pixelX(tick);
    p.setPen(QPen(tick == 0 ? zeroColour : gridColour, 1));
    p.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
    if (!xLabels) continue;
    p.setPen(inkColour);
    texts.draw(p, QRectF(x - 40, plot.bottom() + 3, 80, line), Qt::AlignHCenter | Qt::AlignTop,
               tickText(tick, map.x.decimals));
  }
  for (std::size_t k = 0; k < yLabels.values.size(); ++k) {
    const double y = map.pixelY(yLabels.values[k]);
    p.setPen(QPen(yLabels.values[k] == 0 ? zeroColour : gridColour, 1));
    p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    p.setPen(inkColour);
    texts.draw(p, QRectF(plot.left() - labelWidth - 6, y - line / 2, labelWidth, line),
               Qt::AlignRight | Qt::AlignVCenter, yLabels.texts[int(k)]);
  }
  p.setPen(QPen(inkColour, 1));
  p.setBrush(Qt::NoBrush);
  p.drawRect(plot);
}

/// A title along the left edge of `plot`, turned to read upward.
void drawYTitle(QPainter& p, const QRectF& area, const QRectF& plot, const QString& title,
                const TextRuns& texts) {
  const double line = QFontMetricsF(p.font()).height();
  p.save();
  p.translate(area.left() + 2, plot.center().y());
  p.rotate(-90);
  texts.draw(p, QRectF(-plot.height() / 2, 0, plot.height(), line), Qt::AlignHCenter, title);
  p.restore();
}

}  // namespace

QStringList analysisLegendTexts(const AnalysisChartContent& content,
                                const AnalysisChartView& view) {
  QStringList texts;
  for (const LegendEntry& entry : legendEntries(ShownContent(content, view), view.logCurrent))
    texts << entry.text;
  return texts;
}

AnalysisChartLayout paintAnalysisChart(QPainter& p, const QRectF& area,
                                       const AnalysisChartContent& whole,
                                       const AnalysisChartView& view, QByteArray* svgTexts,
                                       const QHash<QString, QString>& legendEdits) {
  const TextRuns texts{svgTexts};
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setFont(qtchart::gothic(12));
  p.fillRect(area, Qt::white);

  const ShownContent shown(whole, view);
  AnalysisChartLayout layout;
  layout.units = analysis::contentUnits(whole, view);
  const CurrentScale scale{layout.units, view.logCurrent};

  // The axes cover every point shown (or the measured ones), and the origin (on a log axis,
  // the magnitudes shown).
  chart::DataRange voltages, currents;
  voltages.include(0);
  if (!scale.log) currents.include(0);
  const bool measuredOnly = view.scaleToMeasurement && shown.anyMeasured();
  const auto cover = [&](const std::vector<model::CurvePoint>& points) {
    for (const model::CurvePoint& point : points) {
      voltages.include(point.V);
      currents.include(scale(point.I));
    }
  };
  for (const analysis::MeasuredSeries& series : shown.measured) cover(series.points);
  cover(shown.stcMeasured);
  if (!measuredOnly) {
    cover(shown.exact);
    cover(shown.fitted);
    cover(shown.stcFitted);
  }
  chart::PlotMapping map;
  map.x = chart::roundAxis(voltages, 8);
  if (scale.log) {
    map.y = chart::decadeAxis(currents, 8);
  } else {
    // A little room above and below, so that no curve runs along the frame, except at I = 0,
    // whose line is drawn anyway; the voltage axis keeps 0 V at its left edge.
    const double margin = 0.03 * (currents.hi - currents.lo);
    if (currents.lo < 0) currents.lo -= margin;
    if (currents.hi > 0) currents.hi += margin;
    map.y = chart::roundAxis(currents, 8);
  }

  // The residuals' axis, over every residual shown and 0.
  const bool residualPlot = view.residuals && shown.anyResiduals();
  chart::PlotMapping residualMap;
  if (residualPlot) {
    chart::DataRange residuals;
    residuals.include(0);
    for (const analysis::MeasuredSeries& series : shown.measured)
      for (std::size_t k = 0; k < series.residuals.size(); ++k)
        residuals.include(residualValue(series.points[k], series.residuals[k], scale));
    residualMap.x = map.x;
    residualMap.y = chart::roundAxis(residuals, 4);
  }

  const QFontMetricsF metrics(p.font());
  const double line = metrics.height();
  const TickLabels yLabels(map.y, scale.log, metrics);
  const std::optional<TickLabels> residualLabels =
      residualPlot ? std::optional(TickLabels(residualMap.y, false, metrics)) : std::nullopt;
  const double labelWidth = std::max(yLabels.width, residualLabels ? residualLabels->width : 0);
  const double left = area.left() + line + labelWidth + 14;
  const double width = area.width() - (line + labelWidth + 14) - 20;
  const double height = area.height() - 12 - 2 * line - 14;
  // The residuals take a quarter of the height under the curves, a small gap between.
  const double gap = 10;
  const double residualHeight = residualPlot ? std::max(40.0, 0.26 * height) : 0;
  const double plotHeight = height - (residualPlot ? residualHeight + gap : 0);
  if (width < 20 || plotHeight < 20) {
    p.restore();
    layout.plot = {0, 0, 0, 0, map.x, map.y};
    return layout;
  }
  map.left = left;
  map.top = area.top() + 12;
  map.width = width;
  map.height = plotHeight;
  const QRectF plot(map.left, map.top, map.width, map.height);
  if (residualPlot) {
    residualMap.left = left;
    residualMap.top = plot.bottom() + gap;
    residualMap.width = width;
    residualMap.height = residualHeight;
  }
  const chart::PlotMapping& bottomMap = residualPlot ? residualMap : map;
  const QRectF bottomPlot(bottomMap.left, bottomMap.top, bottomMap.width, bottomMap.height);

  drawFrame(p, map, yLabels, labelWidth, !residualPlot, texts);
  if (residualPlot) drawFrame(p, residualMap, *residualLabels, labelWidth, true, texts);
  texts.draw(p, QRectF(plot.left(), bottomPlot.bottom() + line + 6, plot.width(), line),
             Qt::AlignHCenter, QStringLiteral("電圧 V [V]"));
  const QString unit = QString::fromUtf8(layout.units.currentUnit);
  QString currentTitle =
      (scale.log ? QStringLiteral("電流 |I| [%1]") : QStringLiteral("電流 I [%1]")).arg(unit);
  if (view.generator && !scale.log) currentTitle += QStringLiteral(" (発電で正)");
  drawYTitle(p, area, plot, currentTitle, texts);
  if (residualPlot)
    drawYTitle(p, area, bottomPlot,
               scale.log ? QStringLiteral("残差 [%]") : QStringLiteral("残差 [%1]").arg(unit),
               texts);

  // The curves clipped to the plot; the markers to a frame around it as wide as they are, so
  // that a point at V = 0 or I = 0 keeps its whole shape.
  p.save();
  p.setClipRect(plot);
  drawBand(p, map, shown.band, scale, fittedColour);
  drawCurve(p, map, shown.exact, scale, linePen(exactColour));
  // Dashed, so that the exact curve stays visible where the two coincide.
  drawCurve(p, map, shown.fitted, scale, linePen(fittedColour, Qt::DashLine));
  drawCurve(p, map, shown.stcFitted, scale, linePen(stcColour));
  p.setClipRect(plot.adjusted(-6, -6, 6, 6));
  for (const model::CurvePoint& point : shown.stcMeasured)
    if (const double y = scale(point.I); std::isfinite(y))
      drawMarker(p, {map.pixelX(point.V), map.pixelY(y)}, 3, stcColour);
  drawMarkers(p, shown.measured, 3, [&](std::size_t s, std::size_t k) -> std::optional<QPointF> {
    const model::CurvePoint& point = shown.measured[s].points[k];
    const double y = scale(point.I);
    if (!std::isfinite(y)) return std::nullopt;
    return QPointF(map.pixelX(point.V), map.pixelY(y));
  });
  for (const auto& [mpp, colour] : {std::pair{shown.exactMaximumPower, exactColour},
                                    std::pair{shown.fittedMaximumPower, fittedColour}}) {
    if (mpp && std::isfinite(scale(mpp->I)))
      drawMaximumPower(p, {map.pixelX(mpp->V), map.pixelY(scale(mpp->I))}, colour);
  }
  if (residualPlot) {
    p.setClipRect(bottomPlot.adjusted(-4, -4, 4, 4));
    drawMarkers(p, shown.measured, 2, [&](std::size_t s, std::size_t k) -> std::optional<QPointF> {
      const analysis::MeasuredSeries& series = shown.measured[s];
      if (k >= series.residuals.size()) return std::nullopt;
      const double y = residualValue(series.points[k], series.residuals[k], scale);
      if (!std::isfinite(y)) return std::nullopt;
      return QPointF(residualMap.pixelX(series.residuals[k].V), residualMap.pixelY(y));
    });
  }
  p.restore();

  std::vector<LegendEntry> legend = legendEntries(shown, scale.log);
  for (LegendEntry& entry : legend) entry.text = legendEdits.value(entry.text, entry.text);
  drawLegend(p, plot, legend, texts);
  p.restore();
  layout.plot = map;
  if (residualPlot) layout.residuals = residualMap;
  return layout;
}

TAnalysisChart::TAnalysisChart(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TAnalysisChart::setContent(AnalysisChartContent content) {
  content_ = std::move(content);
  update();
}

void TAnalysisChart::setView(const AnalysisChartView& view) {
  view_ = view;
  update();
}

void TAnalysisChart::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  last_ = paintAnalysisChart(painter, rect(), content_, view_);
}

void TAnalysisChart::saveImage(const QString& fileName, const ChartImageOptions& options) const {
  const QString suffix = QFileInfo(fileName).suffix().toLower();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (suffix == QStringLiteral("svg")) {
    QByteArray texts;
    {
      QSvgGenerator svg;
      svg.setOutputDevice(&buffer);
      svg.setSize(size());
      svg.setViewBox(QRect(QPoint(0, 0), size()));
      svg.setTitle(QStringLiteral("I-V 解析"));
      QPainter painter(&svg);
      paintAnalysisChart(painter, rect(), content_, view_, &texts, options.legend);
    }
    bytes.insert(bytes.lastIndexOf("</svg>"), texts);
  } else if (suffix == QStringLiteral("pdf")) {
    QPdfWriter pdf(&buffer);
    pdf.setTitle(QStringLiteral("I-V 解析"));
    pdf.setResolution(96);  // one pixel of the window to one dot
    pdf.setPageSize(QPageSize(QSizeF(size()) * 72.0 / 96, QPageSize::Point));
    pdf.setPageMargins(QMarginsF());
    QPainter painter(&pdf);
    paintAnalysisChart(painter, rect(), content_, view_, nullptr, options.legend);
  } else if (suffix == QStringLiteral("png") || suffix == QStringLiteral("jpg") ||
             suffix == QStringLiteral("jpeg")) {
    // The chart is laid out at the pixels' size in 96-dpi units and drawn at the resolution's
    // ratio to 96: at 192 dpi, 1600 × 1200 pixels hold the layout of an 800 × 600 chart.
    const QSize pixels = options.pixels.isEmpty() ? size() * devicePixelRatio() : options.pixels;
    const double ratio = options.pixels.isEmpty() && options.dotsPerInch == 96
                             ? devicePixelRatio()
                             : options.dotsPerInch / 96.0;
    if (pixels.width() > chartImageLargestSide || pixels.height() > chartImageLargestSide ||
        !(ratio > 0))
      throw calc::Error(fileName.toStdString() + ": 画像の大きさは 1 辺 " +
                        std::to_string(chartImageLargestSide) + " 画素までです");
    QImage image(pixels, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    const int dotsPerMetre = int(std::lround(options.dotsPerInch / 0.0254));
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    {
      QPainter painter(&image);
      paintAnalysisChart(painter, QRectF(QPointF(0, 0), QSizeF(pixels) / ratio), content_, view_,
                         nullptr, options.legend);
    }
    image.save(&buffer, suffix == QStringLiteral("png") ? "PNG" : "JPEG", 95);
  } else {
    throw calc::Error(
        fileName.toStdString() +
        ": 画像の形式が分かりません (名前の末尾は .png, .jpg, .svg, .pdf のいずれか)");
  }
  writeWholeFile(fileName, bytes);
}

}  // namespace app

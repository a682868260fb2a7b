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

const QColor exactColour(255, 0, 0), fittedColour(0, 0, 255), measuredColour(0, 0, 0);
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

QString tickText(double value, int decimals) {
  return QString::number(value, 'f', decimals).replace(u'.', QLocale().decimalPoint());
}

QPen linePen(const QColor& colour, Qt::PenStyle style = Qt::SolidLine) {
  QPen pen(colour, 2, style);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  return pen;
}

void drawCurve(QPainter& p, const chart::PlotMapping& map, const std::vector<model::CurvePoint>& c,
               const QPen& pen) {
  if (c.size() < 2) return;
  QPainterPath path;
  path.moveTo(map.pixelX(c[0].V), map.pixelY(c[0].I * 1000));
  for (std::size_t k = 1; k < c.size(); ++k)
    path.lineTo(map.pixelX(c[k].V), map.pixelY(c[k].I * 1000));
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  p.drawPath(path);
}

void drawMarker(QPainter& p, QPointF at, double radius, const QColor& fill) {
  p.setPen(QPen(measuredColour, 1));
  p.setBrush(fill);
  p.drawEllipse(at, radius, radius);
}

void drawMaximumPower(QPainter& p, QPointF at, const QColor& colour) {
  // A diamond, so that it reads apart from the round markers of the measured points.
  const double r = 5.5;
  const QPointF corners[] = {at + QPointF(0, -r), at + QPointF(r, 0), at + QPointF(0, r),
                             at + QPointF(-r, 0)};
  p.setPen(QPen(measuredColour, 1));
  p.setBrush(colour);
  p.drawPolygon(corners, 4);
}

struct LegendEntry {
  QString text;
  enum { line, dashedLine, marker, diamond, filledMarker } kind;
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
        drawMarker(p, (left + right) / 2, 3, Qt::white);
        break;
      case LegendEntry::diamond:
        drawMaximumPower(p, (left + right) / 2, e.colour);
        break;
      case LegendEntry::filledMarker:
        drawMarker(p, (left + right) / 2, 3, e.colour);
        break;
    }
    p.setPen(measuredColour);
    texts.draw(p, QRectF(right.x() + 8, y - row / 2, textWidth + 8, row), Qt::AlignVCenter, e.text);
  }
}

}  // namespace

chart::PlotMapping paintAnalysisChart(QPainter& p, const QRectF& area,
                                      const AnalysisChartContent& whole,
                                      const AnalysisChartView& view, QByteArray* svgTexts) {
  const TextRuns texts{svgTexts};
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setFont(qtchart::gothic(12));
  p.fillRect(area, Qt::white);

  // What is shown of the content, and nothing else, from here on.
  static const std::vector<model::CurvePoint> none;
  const struct {
    const std::vector<model::CurvePoint>&exact, &measured, &fitted;
    std::optional<model::CurvePoint> exactMaximumPower, fittedMaximumPower;
  } content{view.exact ? whole.exact : none, view.measured ? whole.measured : none,
            view.fitted ? whole.fitted : none,
            view.exact && view.maximumPower ? whole.exactMaximumPower : std::nullopt,
            view.fitted && view.maximumPower ? whole.fittedMaximumPower : std::nullopt};

  // The axes cover every point shown (or the measured ones), and the origin.
  chart::DataRange voltages, currents;
  voltages.include(0);
  currents.include(0);
  const bool measuredOnly = view.scaleToMeasurement && !content.measured.empty();
  for (const auto* series :
       {&content.exact, &content.measured, &content.fitted, &whole.stcMeasured, &whole.stcFitted}) {
    if (measuredOnly && series != &content.measured && series != &whole.stcMeasured) continue;
    for (const model::CurvePoint& point : *series) {
      voltages.include(point.V);
      currents.include(point.I * 1000);
    }
  }
  // A little room above and below, so that no curve runs along the frame, except at I = 0,
  // whose line is drawn anyway; the voltage axis keeps 0 V at its left edge.
  const double margin = 0.03 * (currents.hi - currents.lo);
  if (currents.lo < 0) currents.lo -= margin;
  if (currents.hi > 0) currents.hi += margin;
  chart::PlotMapping map;
  map.x = chart::roundAxis(voltages, 8);
  map.y = chart::roundAxis(currents, 8);

  const QFontMetricsF metrics(p.font());
  double labelWidth = 0;
  const std::vector<double> xTicks = map.x.ticks(), yTicks = map.y.ticks();
  for (double tick : yTicks)
    labelWidth = std::max(labelWidth, metrics.horizontalAdvance(tickText(tick, map.y.decimals)));
  const double line = metrics.height();
  const QRectF plot(area.left() + line + labelWidth + 14, area.top() + 12,
                    area.width() - (line + labelWidth + 14) - 20,
                    area.height() - 12 - 2 * line - 14);
  if (plot.width() < 20 || plot.height() < 20) {
    p.restore();
    return {0, 0, 0, 0, map.x, map.y};
  }
  map.left = plot.left();
  map.top = plot.top();
  map.width = plot.width();
  map.height = plot.height();

  // Grid and tick labels; the lines V = 0 and I = 0 darker.
  for (double tick : xTicks) {
    const double x = map.pixelX(tick);
    p.setPen(QPen(tick == 0 ? zeroColour : gridColour, 1));
    p.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
    p.setPen(measuredColour);
    texts.draw(p, QRectF(x - 40, plot.bottom() + 3, 80, line), Qt::AlignHCenter | Qt::AlignTop,
               tickText(tick, map.x.decimals));
  }
  for (double tick : yTicks) {
    const double y = map.pixelY(tick);
    p.setPen(QPen(tick == 0 ? zeroColour : gridColour, 1));
    p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    p.setPen(measuredColour);
    texts.draw(p, QRectF(plot.left() - labelWidth - 6, y - line / 2, labelWidth, line),
               Qt::AlignRight | Qt::AlignVCenter, tickText(tick, map.y.decimals));
  }
  p.setPen(QPen(measuredColour, 1));
  p.setBrush(Qt::NoBrush);
  p.drawRect(plot);
  texts.draw(p, QRectF(plot.left(), plot.bottom() + line + 6, plot.width(), line), Qt::AlignHCenter,
             QStringLiteral("電圧 V [V]"));
  p.save();
  p.translate(area.left() + 2, plot.center().y());
  p.rotate(-90);
  texts.draw(p, QRectF(-plot.height() / 2, 0, plot.height(), line), Qt::AlignHCenter,
             QStringLiteral("電流 I [mA]"));
  p.restore();

  // The curves clipped to the plot; the markers to a frame around it as wide as they are, so
  // that a point at V = 0 or I = 0 keeps its whole shape.
  p.save();
  p.setClipRect(plot);
  drawCurve(p, map, content.exact, linePen(exactColour));
  // Dashed, so that the exact curve stays visible where the two coincide.
  drawCurve(p, map, content.fitted, linePen(fittedColour, Qt::DashLine));
  drawCurve(p, map, whole.stcFitted, linePen(stcColour));
  p.setClipRect(plot.adjusted(-6, -6, 6, 6));
  for (const model::CurvePoint& point : whole.stcMeasured)
    drawMarker(p, {map.pixelX(point.V), map.pixelY(point.I * 1000)}, 3, stcColour);
  const std::size_t stride = content.measured.size() / markerLimit + 1;
  // On pixels, each marker is one stamp of a marker drawn once: a smooth circle per point
  // would cost about 6 µs each at every repaint. In an SVG file each stays a circle.
  const bool onPixels = p.paintEngine()->type() == QPaintEngine::Raster;
  const double ratio = p.device()->devicePixelRatioF();
  QPixmap stamp(QSize(9, 9) * ratio);
  if (onPixels) {
    stamp.setDevicePixelRatio(ratio);
    stamp.fill(Qt::transparent);
    QPainter stampPainter(&stamp);
    stampPainter.setRenderHint(QPainter::Antialiasing);
    drawMarker(stampPainter, {4.5, 4.5}, 3, Qt::white);
  }
  for (std::size_t k = 0; k < content.measured.size(); k += stride) {
    const model::CurvePoint& point = content.measured[k];
    const QPointF at(map.pixelX(point.V), map.pixelY(point.I * 1000));
    if (onPixels)
      p.drawPixmap(at - QPointF(4.5, 4.5), stamp);
    else
      drawMarker(p, at, 3, Qt::white);
  }
  for (const auto& [mpp, colour] : {std::pair{content.exactMaximumPower, exactColour},
                                    std::pair{content.fittedMaximumPower, fittedColour}}) {
    if (mpp) drawMaximumPower(p, {map.pixelX(mpp->V), map.pixelY(mpp->I * 1000)}, colour);
  }
  p.restore();

  std::vector<LegendEntry> legend;
  if (!content.exact.empty())
    legend.push_back({QStringLiteral("厳密解 (入力欄のセル)"), LegendEntry::line, exactColour});
  if (!content.measured.empty())
    legend.push_back({QStringLiteral("実測データ"), LegendEntry::marker, measuredColour});
  if (!content.fitted.empty())
    legend.push_back({QStringLiteral("フィットしたセル"), LegendEntry::dashedLine, fittedColour});
  if (!whole.stcMeasured.empty())
    legend.push_back({QStringLiteral("実測 (STC に換算)"), LegendEntry::filledMarker, stcColour});
  if (!whole.stcFitted.empty())
    legend.push_back({QStringLiteral("フィット (STC)"), LegendEntry::line, stcColour});
  if (content.exactMaximumPower || content.fittedMaximumPower)
    legend.push_back({QStringLiteral("最大電力点"), LegendEntry::diamond,
                      content.exactMaximumPower ? exactColour : fittedColour});
  drawLegend(p, plot, legend, texts);
  p.restore();
  return map;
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
  lastPlot_ = paintAnalysisChart(painter, rect(), content_, view_);
}

void TAnalysisChart::saveImage(const QString& fileName) const {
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
      paintAnalysisChart(painter, rect(), content_, view_, &texts);
    }
    bytes.insert(bytes.lastIndexOf("</svg>"), texts);
  } else if (suffix == QStringLiteral("pdf")) {
    QPdfWriter pdf(&buffer);
    pdf.setTitle(QStringLiteral("I-V 解析"));
    pdf.setResolution(96);  // one pixel of the window to one dot
    pdf.setPageSize(QPageSize(QSizeF(size()) * 72.0 / 96, QPageSize::Point));
    pdf.setPageMargins(QMarginsF());
    QPainter painter(&pdf);
    paintAnalysisChart(painter, rect(), content_, view_);
  } else if (suffix == QStringLiteral("png") || suffix == QStringLiteral("jpg") ||
             suffix == QStringLiteral("jpeg")) {
    QImage image(size() * devicePixelRatio(), QImage::Format_RGB32);
    image.setDevicePixelRatio(devicePixelRatio());
    {
      QPainter painter(&image);
      paintAnalysisChart(painter, rect(), content_, view_);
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

#include "qtchart/qt_glyph_source.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QString>

namespace qtchart {

QtGlyphSource::QtGlyphSource(const QFont& font) : font_(font) {}

chart::GlyphImage QtGlyphSource::render(std::string_view text) const {
  const QString label = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  const QFontMetrics metrics(font_);
  chart::GlyphImage glyphs;
  glyphs.width = metrics.horizontalAdvance(label);
  glyphs.height = font_.pixelSize() > 0 ? font_.pixelSize() : metrics.height();
  glyphs.coverage.assign(size_t(glyphs.width) * size_t(glyphs.height), 0);
  if (glyphs.width <= 0 || glyphs.height <= 0) return glyphs;

  QImage image(glyphs.width, glyphs.height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    painter.setFont(font_);
    painter.setPen(Qt::black);
    // The character height is the cell: the baseline stands where ascent and descent share it.
    const double scale = double(glyphs.height) / (metrics.ascent() + metrics.descent());
    painter.drawText(QPointF(0, metrics.ascent() * scale), label);
  }
  for (int y = 0; y < glyphs.height; ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < glyphs.width; ++x) {
      glyphs.coverage[size_t(y) * size_t(glyphs.width) + size_t(x)] = uint8_t(qAlpha(row[x]));
    }
  }
  return glyphs;
}

}  // namespace qtchart

#pragma once

#include <QFont>

#include "chart/glyph_source.h"

namespace qtchart {

/// @brief Label glyphs for the chart's raster canvas, drawn by Qt in a given font.
///
/// The cell is the text's advance wide and the font's character height high (12 pixels for
/// the window font); the glyphs are antialiased coverage. Needs a QGuiApplication.
class QtGlyphSource : public chart::GlyphSource {
 public:
  explicit QtGlyphSource(const QFont& font);
  chart::GlyphImage render(std::string_view text) const override;

 private:
  QFont font_;
};

}  // namespace qtchart

#pragma once

#include "chart/glyph_source.h"

namespace testing_support {

/// Glyphs of a fixed cell: 6 × 12 pixels a character, each with one dot fully covered at
/// (1, 2) of its cell, so that tests know exactly where a label's cell and glyphs are.
struct FixedGlyphs : chart::GlyphSource {
  static constexpr int charWidth = 6, height = 12;
  chart::GlyphImage render(std::string_view text) const override {
    chart::GlyphImage image;
    image.width = charWidth * static_cast<int>(text.size());
    image.height = height;
    image.coverage.assign(size_t(image.width) * size_t(height), 0);
    for (size_t c = 0; c < text.size(); ++c)
      image.coverage[size_t(2 * image.width) + c * charWidth + 1] = 255;
    return image;
  }
};

}  // namespace testing_support

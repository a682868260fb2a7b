#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace chart {

/// A text rendered as coverage: its cell is width × height pixels, coverage[y × width + x] is
/// how much of the pixel the glyphs cover, 0 (background) to 255 (font colour).
struct GlyphImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> coverage;
};

/// @brief Where the canvas gets the shapes of label texts, so that it needs no font machinery.
///
/// The window supplies one backed by its font; tests supply cells of fixed sizes.
class GlyphSource {
 public:
  virtual ~GlyphSource() = default;
  /// The cell and the glyphs of `text` (UTF-8).
  virtual GlyphImage render(std::string_view text) const = 0;
};

}  // namespace chart

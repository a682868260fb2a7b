#pragma once

#include <string>
#include <string_view>

namespace calc {

/// @brief What a START run needs of the window, and nothing more.
///
/// The window implements it with its edit boxes, chart and listing; the command-line sweep and
/// the tests implement it with plain containers. The chart geometry is read from the working
/// values, where the last chart draw left it.
class RunSink {
 public:
  virtual ~RunSink() = default;

  /// The current text of input box `box`, 1 … 7 (Edit1 … Edit7).
  virtual std::string inputText(int box) = 0;

  /// Writes one pixel of the chart in red; a pixel outside the chart is not drawn.
  virtual void setPixel(int x, int y) = 0;

  /// Appends `line` as the new last line of the listing.
  virtual void appendListingLine(std::string_view line) = 0;

  /// Sets the text of result box `box`, 8 … 16 (Edit8 … Edit16).
  virtual void setResultText(int box, std::string_view text) = 0;

  /// The decimal separator of number texts, read and written.
  virtual std::string_view decimalSeparator() const { return "."; }
};

}  // namespace calc

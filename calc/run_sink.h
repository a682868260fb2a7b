#pragma once

#include <string>
#include <string_view>

namespace calc {

/// The result boxes Edit8 … Edit16, by the figure each shows.
namespace result_box {
inline constexpr int Voc = 8, Isc = 9, Pmax = 10, Vmax = 11, Imax = 12, FF = 13, Eta = 14, Roc = 15,
                     Rsc = 16;
inline constexpr int first = Voc, count = 9;
/// Position of box `box` among the nine, 0 … 8.
inline constexpr int index(int box) { return box - first; }
}  // namespace result_box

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

  /// Sets the text of result box `box`, 8 … 16 (Edit8 … Edit16; result_box names them).
  virtual void setResultText(int box, std::string_view text) = 0;

  /// The decimal separator of number texts, read and written.
  virtual std::string_view decimalSeparator() const { return "."; }
};

}  // namespace calc

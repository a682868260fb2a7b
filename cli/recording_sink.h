#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "calc/run_sink.h"
#include "chart/raster_canvas.h"
#include "sweep_options.h"

namespace cli {

/// @brief The window as the command-line sweep stands it in: input texts from the arguments,
/// result boxes that keep their texts from run to run, and a record of every pixel and line.
class RecordingSink : public calc::RunSink {
 public:
  /// Pixels are also plotted on `chart` (clipped there), as the window plots them.
  explicit RecordingSink(chart::RasterCanvas& chart) : chart_(chart) {}

  /// Sets the input texts of the next run and forgets the previous run's pixels and lines.
  void startRun(const InputGroup& inputs);

  std::string inputText(int box) override { return inputs_.at(box - 1); }
  void setPixel(int x, int y) override;
  void appendListingLine(std::string_view line) override { listing_.emplace_back(line); }
  void setResultText(int box, std::string_view text) override {
    boxes_.at(calc::result_box::index(box)) = text;
  }

  const std::vector<std::string>& listing() const { return listing_; }
  const std::vector<std::pair<int, int>>& pixels() const { return pixels_; }
  /// Edit8 … Edit16; "" for a box never written.
  const std::array<std::string, 9>& boxes() const { return boxes_; }

 private:
  chart::RasterCanvas& chart_;
  InputGroup inputs_;
  std::vector<std::string> listing_;
  std::vector<std::pair<int, int>> pixels_;
  std::array<std::string, 9> boxes_;
};

}  // namespace cli

#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "calc/default_inputs.h"
#include "calc/run_sink.h"

namespace testing_support {

/// A window stand-in for run tests: input texts to set, and every pixel, line and box text
/// the run produced, kept across runs as the window keeps them.
struct FakeSink : calc::RunSink {
  std::array<std::string, 7> inputs;
  std::vector<std::pair<int, int>> pixels;
  std::vector<std::string> listing;
  std::array<std::string, 9> boxes;  ///< Edit8 … Edit16
  std::string separator = ".";

  FakeSink() {
    for (size_t k = 0; k < inputs.size(); ++k) inputs[k] = calc::defaultInputTexts[k];
  }

  const std::string& box(int number) const { return boxes.at(calc::result_box::index(number)); }

  std::string inputText(int box) override { return inputs.at(box - 1); }
  void setPixel(int x, int y) override { pixels.emplace_back(x, y); }
  void appendListingLine(std::string_view line) override { listing.emplace_back(line); }
  void setResultText(int box, std::string_view text) override {
    boxes.at(calc::result_box::index(box)) = text;
  }
  std::string_view decimalSeparator() const override { return separator; }
};

}  // namespace testing_support

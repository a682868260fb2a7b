#pragma once

#include <string>
#include <vector>

#include "calc/run_sink.h"

namespace testing_support {

/// A window stand-in that writes down every call a run makes, in order, as text; two runs
/// behave alike exactly when their logs are equal.
struct CallLogSink : calc::RunSink {
  std::vector<std::string> inputs = std::vector<std::string>(7);
  std::vector<std::string> log;
  std::string separator = ".";

  std::string inputText(int box) override {
    log.push_back("read " + std::to_string(box));
    return inputs.at(box - 1);
  }
  void setPixel(int x, int y) override {
    log.push_back("pixel " + std::to_string(x) + " " + std::to_string(y));
  }
  void appendListingLine(std::string_view line) override {
    log.push_back("line " + std::string(line));
  }
  void setResultText(int box, std::string_view text) override {
    log.push_back("box " + std::to_string(box) + " " + std::string(text));
  }
  std::string_view decimalSeparator() const override { return separator; }
};

}  // namespace testing_support

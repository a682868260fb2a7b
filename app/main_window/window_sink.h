#pragma once

#include "calc/run_sink.h"

namespace app {

class TForm1;

/// @brief A START run's view of the main window: Edit1 … Edit7 to read, the chart to plot on,
/// the listing to add to, Edit8 … Edit16 to write, and the locale's decimal separator.
class WindowSink : public calc::RunSink {
 public:
  explicit WindowSink(TForm1& form);

  std::string inputText(int box) override;
  void setPixel(int x, int y) override;
  void appendListingLine(std::string_view line) override;
  void setResultText(int box, std::string_view text) override;
  std::string_view decimalSeparator() const override { return separator_; }

 private:
  TForm1& form_;
  std::string separator_;
};

}  // namespace app

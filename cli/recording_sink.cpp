#include "recording_sink.h"

#include "chart/colour.h"

namespace cli {

void RecordingSink::startRun(const InputGroup& inputs) {
  inputs_ = inputs;
  listing_.clear();
  pixels_.clear();
}

void RecordingSink::setPixel(int x, int y) {
  pixels_.emplace_back(x, y);
  chart_.setPixel(x, y, chart::clRed);
}

}  // namespace cli

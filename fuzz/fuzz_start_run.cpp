// The whole START run on seven arbitrary texts: the fast engine against the literal sweep,
// call by call and bit by bit. The literal sweep takes a second or two a run, so campaigns of
// this target are short.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "calc/errors.h"
#include "calc/fast_sweep.h"
#include "calc/literal_sweep.h"
#include "support/call_log_sink.h"
#include "support/window_state.h"
#include "support/working_value_list.h"

namespace {

using Engine = void (*)(calc::WorkingValues&, calc::RunSink&);

std::vector<std::string> run(Engine engine, const std::vector<std::string>& inputs,
                             calc::WorkingValues& state) {
  testing_support::CallLogSink sink;
  sink.inputs = inputs;
  try {
    engine(state, sink);
    sink.log.emplace_back("ended");
  } catch (const calc::Error& e) {
    sink.log.emplace_back(std::string("error ") + e.what());
  }
  return sink.log;
}

/// The seven texts of an input. An odd first byte: the rest is the texts themselves, separated
/// by newlines. Otherwise three bytes a box make a number near that box's usual magnitude
/// (sign, three digits, exponent; now and then one far out), so that most inputs reach the
/// sweep instead of ending at a malformed text.
std::vector<std::string> inputTexts(const uint8_t* data, size_t size) {
  std::vector<std::string> inputs(7);
  if (size > 0 && (data[0] & 1)) {
    size_t box = 0;
    for (size_t i = 1; i < size && box < 7; ++i) {
      if (data[i] == '\n') {
        ++box;
      } else {
        inputs[box] += char(data[i]);
      }
    }
    return inputs;
  }
  static const int usualExponent[7] = {-1, -2, 1, 4, -13, 0, 2};  // S Jph Rs Rsh Jo n T
  for (size_t box = 0; box < 7; ++box) {
    const size_t at = 1 + 3 * box;
    const uint8_t sign = at < size ? data[at] : 0, digits = at + 1 < size ? data[at + 1] : 5,
                  exponent = at + 2 < size ? data[at + 2] : 10;
    std::string text = sign & 0x80 ? "-" : "";
    const std::string mantissa = std::to_string(100 + digits);  // three digits
    text += mantissa[0];
    text += '.';
    text += mantissa.substr(1);
    const int shift = exponent >= 250 ? (exponent & 1 ? 300 : -300) : exponent % 9 - 4;
    text += 'e';
    text += std::to_string(usualExponent[box] + shift);
    inputs[box] = sign == 0xff ? "0" : text;
  }
  return inputs;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> inputs = inputTexts(data, size);
  calc::WorkingValues literalState = testing_support::freshWindowState();
  calc::WorkingValues fastState = literalState;
  const auto literal = run(calc::runLiteralSweep, inputs, literalState);
  const auto fast = run(calc::runFastSweep, inputs, fastState);
  const bool sameState = testing_support::sameWorkingValues(literalState, fastState);
  if (literal != fast || !sameState) {
    std::fprintf(stderr, "engines differ (%zu and %zu calls, state %s)\n", literal.size(),
                 fast.size(), sameState ? "same" : "differs");
    std::abort();
  }
  return 0;
}

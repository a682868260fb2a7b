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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Seven texts separated by newlines; missing ones are empty.
  std::vector<std::string> inputs(7);
  size_t box = 0;
  for (size_t i = 0; i < size && box < 7; ++i) {
    if (data[i] == '\n') {
      ++box;
    } else {
      inputs[box] += char(data[i]);
    }
  }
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

// Times whole START runs of both engines on the same inputs, side by side, and reports the
// literal engine's time over the fast engine's as a ratio. Run: build/bench/solariv_bench
#include <benchmark/benchmark.h>

#include <array>
#include <string>

#include "calc/errors.h"
#include "calc/fast_sweep.h"
#include "calc/literal_sweep.h"
#include "support/fake_sink.h"
#include "support/window_state.h"

namespace {

using Inputs = std::array<const char*, 7>;

struct Case {
  const char* name;
  Inputs inputs;
};

// Plausible cells, and inputs where the fast engine must scan most exactly.
const Case cases[] = {
    {"default", {"0.5", "0.01", "10", "50000", "1e-13", "1", "300"}},
    {"low_shunt", {"0.5", "0.01", "2", "500", "1e-12", "1.3", "300"}},
    {"hot_cell", {"1", "0.004", "5", "20000", "1e-10", "1.5", "350"}},
    {"large_area", {"2", "0.002", "1", "100000", "1e-14", "1", "290"}},
    {"steep_series", {"0.5", "0.008", "100", "50000", "1e-13", "1", "300"}},
    {"exp_overflow", {"0.5", "0.01", "10000", "50000", "1e-13", "1", "300"}},
    {"negative_rs", {"0.5", "0.01", "-10", "50000", "1e-13", "1", "300"}},
    {"negative_jo", {"0.5", "0.01", "10", "50000", "-1e-13", "1", "300"}},
};

template <void (*Engine)(calc::WorkingValues&, calc::RunSink&)>
void runOnce(benchmark::State& state, const Inputs& inputs) {
  for (auto _ : state) {
    calc::WorkingValues w = testing_support::freshWindowState();
    testing_support::FakeSink sink;
    for (size_t k = 0; k < 7; ++k) sink.inputs[k] = inputs[k];
    try {
      Engine(w, sink);
    } catch (const calc::Error&) {
    }
    benchmark::DoNotOptimize(sink.listing.data());
  }
}

void registerAll() {
  for (const Case& c : cases) {
    benchmark::RegisterBenchmark((std::string("Literal/") + c.name).c_str(),
                                 [c](benchmark::State& s) { runOnce<calc::runLiteralSweep>(s, c.inputs); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(2);
    benchmark::RegisterBenchmark((std::string("Fast/") + c.name).c_str(),
                                 [c](benchmark::State& s) { runOnce<calc::runFastSweep>(s, c.inputs); })
        ->Unit(benchmark::kMillisecond)
        ->MinTime(0.5);
  }
}

}  // namespace

int main(int argc, char** argv) {
  registerAll();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}

// Times whole START runs. Run: build/bench/solariv_bench
#include <benchmark/benchmark.h>

#include "calc/literal_sweep.h"
#include "support/fake_sink.h"
#include "support/window_state.h"

namespace {

void BM_LiteralSweepDefaultInputs(benchmark::State& state) {
  for (auto _ : state) {
    calc::WorkingValues w = testing_support::freshWindowState();
    testing_support::FakeSink sink;
    calc::runLiteralSweep(w, sink);
    benchmark::DoNotOptimize(sink.listing.data());
  }
}
BENCHMARK(BM_LiteralSweepDefaultInputs)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

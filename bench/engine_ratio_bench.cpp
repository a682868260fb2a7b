// Both START engines on the same inputs, side by side in one process: each iteration runs the
// literal sweep once and the fast engine until it has taken a comparable time, and reports
// literal_over_fast, the ratio of their times per run. Run: build/bench/solariv_engine_bench
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <string>

#include "calc/errors.h"
#include "calc/fast_sweep.h"
#include "calc/literal_sweep.h"
#include "support/fake_sink.h"
#include "support/window_state.h"

namespace {

using Inputs = std::array<const char*, 7>;
using Engine = void (*)(calc::WorkingValues&, calc::RunSink&);

struct Case {
  const char* name;
  Inputs inputs;
};

const Case cases[] = {
    // Plausible cells.
    {"default", {"0.5", "0.01", "10", "50000", "1e-13", "1", "300"}},
    {"low_shunt", {"0.5", "0.01", "2", "500", "1e-12", "1.3", "300"}},
    {"hot_cell", {"1", "0.004", "5", "20000", "1e-10", "1.5", "350"}},
    {"large_area", {"2", "0.002", "1", "100000", "1e-14", "1", "290"}},
    {"steep_series", {"0.5", "0.008", "100", "50000", "1e-13", "1", "300"}},
    // Not monotone in d, or exponentials that overflow: still bounded block by block.
    {"exp_overflow", {"0.5", "0.01", "10000", "50000", "1e-13", "1", "300"}},
    {"negative_rs", {"0.5", "0.01", "-10", "50000", "1e-13", "1", "300"}},
    {"negative_jo", {"0.5", "0.01", "10", "50000", "-1e-13", "1", "300"}},
    // Diode currents beyond 1e300: no bound is trusted there, so the fast engine scans every
    // trial exactly (on both cores) until the run overflows near 0.19 V.
    {"fallback_exact_scan", {"1", "0.01", "0", "50000", "1e305", "1", "300"}},
};

double secondsOf(Engine engine, const Inputs& inputs) {
  calc::WorkingValues w = testing_support::freshWindowState();
  testing_support::FakeSink sink;
  for (size_t k = 0; k < 7; ++k) sink.inputs[k] = inputs[k];
  const auto start = std::chrono::steady_clock::now();
  try {
    engine(w, sink);
  } catch (const calc::Error&) {
  }
  benchmark::DoNotOptimize(sink.listing.data());
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void literalOverFast(benchmark::State& state, const Inputs& inputs) {
  double literal = 0, fast = 0;
  long fastRuns = 0;
  for (auto _ : state) {
    literal += secondsOf(calc::runLiteralSweep, inputs);
    // Fast runs alternate with the literal one, so that both see the same machine.
    const double budget = literal / 10;
    double spent = 0;
    do {
      spent += secondsOf(calc::runFastSweep, inputs);
      ++fastRuns;
    } while (spent < budget && fastRuns < 100000);
    fast += spent;
  }
  const double literalPerRun = literal / double(state.iterations());
  const double fastPerRun = fast / double(fastRuns);
  state.counters["literal_ms"] = literalPerRun * 1e3;
  state.counters["fast_ms"] = fastPerRun * 1e3;
  state.counters["literal_over_fast"] = literalPerRun / fastPerRun;
}

}  // namespace

int main(int argc, char** argv) {
  for (const Case& c : cases) {
    benchmark::RegisterBenchmark((std::string("Engines/") + c.name).c_str(),
                                 [c](benchmark::State& s) { literalOverFast(s, c.inputs); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(2);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}

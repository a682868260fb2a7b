// The window's whole START on the default inputs (offscreen platform), pixels, listing and
// boxes included, with each engine side by side; reports literal_over_fast.
// Run: build/bench/solariv_window_bench
#include <benchmark/benchmark.h>

#include <QApplication>

#include <chrono>
#include "qt_benchmark_main.h"

#include "app/main_window/form1.h"
#include "calc/fast_sweep.h"
#include "calc/literal_sweep.h"

namespace {

double secondsOfStart(app::TForm1& form, app::TForm1::SweepEngine engine) {
  form.Button2Click(nullptr);  // CLEAR, so that every START starts from the same listing
  QCoreApplication::processEvents();
  form.sweepEngine = engine;
  const auto start = std::chrono::steady_clock::now();
  form.Button1Click(nullptr);
  QCoreApplication::processEvents();  // showing the points belongs to START's cost
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_WindowStart(benchmark::State& state) {
  app::TForm1 form;
  form.show();
  QCoreApplication::processEvents();
  double literal = 0, fast = 0;
  long fastRuns = 0;
  for (auto _ : state) {
    literal += secondsOfStart(form, calc::runLiteralSweep);
    for (int k = 0; k < 20; ++k, ++fastRuns) fast += secondsOfStart(form, calc::runFastSweep);
  }
  state.counters["literal_ms"] = literal / double(state.iterations()) * 1e3;
  state.counters["fast_ms"] = fast / double(fastRuns) * 1e3;
  state.counters["literal_over_fast"] =
      (literal / double(state.iterations())) / (fast / double(fastRuns));
}
BENCHMARK(BM_WindowStart)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) { return runQtBenchmarks(argc, argv); }

// 200 successive START runs in one window (offscreen), default inputs: reports the time of the
// last run over the first, and how the process grows per listed line.
// Run: build/bench/solariv_long_session_bench
#include <benchmark/benchmark.h>

#include <QApplication>

#include <chrono>
#include <fstream>
#include <string>
#include "qt_benchmark_main.h"

#include "app/main_window/form1.h"

namespace {

/// Resident memory of this process in kB, from /proc/self/status.
long residentKilobytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return 0;
}

double secondsOfStart(app::TForm1& form) {
  const auto start = std::chrono::steady_clock::now();
  form.Button1Click(nullptr);
  QCoreApplication::processEvents();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_TwoHundredStarts(benchmark::State& state) {
  for (auto _ : state) {
    app::TForm1 form;
    form.show();
    QCoreApplication::processEvents();
    const double first = secondsOfStart(form);
    const long afterFirst = residentKilobytes();
    double last = first;
    for (int run = 1; run < 200; ++run) last = secondsOfStart(form);
    const long afterAll = residentKilobytes();
    const double lines = 199.0 * 850;
    state.counters["first_ms"] = first * 1e3;
    state.counters["last_ms"] = last * 1e3;
    state.counters["last_over_first"] = last / first;
    state.counters["bytes_per_line"] = double(afterAll - afterFirst) * 1024 / lines;
  }
}
BENCHMARK(BM_TwoHundredStarts)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return runQtBenchmarks(argc, argv); }

// The exact model and the fit: figures of a cell, an exact curve of 1000 points, fits of a
// 26-point and a 100-point curve (and of ten 100-point curves in turn), and a batch of 300
// 100-point files through solariv-fit, whose "speedup" counter is the time of the same command
// on one file at a time over its time on all 300 (2 on two free cores).
// Run: build/bench/solariv_model_fit_bench
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "cli/fit_command.h"
#include "fit/cell_fit.h"
#include "model/figures.h"
#include "model/single_diode.h"
#include "support/published_curve.h"

namespace {

const model::CellParameters defaultCell{0.5, 0.01, 10, 50000, 1e-13, 1, 300};
const model::CellParameters module72{243.36, 0.0365, 0.35, 320, 2e-12, 73, 298.15};

void exactFigures(benchmark::State& state, const model::CellParameters& cell) {
  for (auto _ : state) benchmark::DoNotOptimize(model::exactFigures(cell));
}
BENCHMARK_CAPTURE(exactFigures, default_cell, defaultCell)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(exactFigures, module72, module72)->Unit(benchmark::kMicrosecond);

void exactCurve1000(benchmark::State& state) {
  const model::SingleDiode diode(defaultCell);
  const double Voc = *model::exactFigures(defaultCell).Voc;
  for (auto _ : state) {
    for (int k = 0; k < 1000; ++k) benchmark::DoNotOptimize(diode.current(Voc * k / 999));
  }
}
BENCHMARK(exactCurve1000)->Unit(benchmark::kMicrosecond);

/// `count` points from −0.1·Voc to 1.02·Voc with 0.05 % voltage and 0.1 % current noise.
fit::MeasuredCurve noisyCurve(const model::CellParameters& cell, int count, unsigned seed) {
  const model::SingleDiode diode(cell);
  const double Voc = *model::exactFigures(cell).Voc;
  std::mt19937_64 random(seed);
  std::normal_distribution<double> unit(0, 1);
  fit::MeasuredCurve curve;
  curve.name = "bench";
  for (int k = 0; k < count; ++k) {
    const double V = Voc * (-0.1 + 1.12 * k / (count - 1));
    curve.voltages.push_back(V * (1 + 5e-4 * unit(random)));
    curve.currents.push_back(diode.current(V) + 1e-3 * cell.Jph * cell.S * unit(random));
  }
  return curve;
}

fit::MeasuredCurve publishedCurve() {
  return fit::parseCurve(rtcFranceCurve, "rtc",
                         {fit::CurrentUnit::ampere, fit::SignConvention::automatic});
}

void fit26PointPublishedCurve(benchmark::State& state) {
  const fit::MeasuredCurve curve = publishedCurve();
  for (auto _ : state) benchmark::DoNotOptimize(fit::fitCurves({curve}, 1, 306.15));
}
BENCHMARK(fit26PointPublishedCurve)->Unit(benchmark::kMicrosecond);

void fit100PointCurve(benchmark::State& state) {
  const fit::MeasuredCurve curve = noisyCurve(defaultCell, 100, 1);
  for (auto _ : state) benchmark::DoNotOptimize(fit::fitCurves({curve}, 0.5, 300));
}
BENCHMARK(fit100PointCurve)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly();

// The same over ten curves of other noise, so that the figure is not one curve's path.
void fit100PointCurvesInTurn(benchmark::State& state) {
  std::vector<fit::MeasuredCurve> curves;
  for (unsigned seed = 1; seed <= 10; ++seed) curves.push_back(noisyCurve(defaultCell, 100, seed));
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(fit::fitCurves({curves[next]}, 0.5, 300));
    next = (next + 1) % curves.size();
  }
}
BENCHMARK(fit100PointCurvesInTurn)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

void fitBatchOf300Files(benchmark::State& state) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "solariv_batch";
  std::filesystem::create_directories(folder);
  std::vector<std::string> arguments = {"--json", "--area", "0.5"};
  for (unsigned k = 0; k < 300; ++k) {
    const fit::MeasuredCurve curve = noisyCurve(defaultCell, 100, k);
    const std::string path = (folder / ("curve" + std::to_string(k) + ".txt")).string();
    std::ofstream file(path);
    file.precision(17);
    for (std::size_t p = 0; p < curve.voltages.size(); ++p) {
      file << curve.voltages[p] << ' ' << curve.currents[p] * 1000 << '\n';
    }
    arguments.push_back(path);
  }
  double serial = 0, batch = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    for (std::size_t k = 3; k < arguments.size(); ++k) {
      std::ostringstream out, err;
      cli::runFitCommand({"--json", "--area", "0.5", arguments[k]}, out, err);
    }
    auto middle = std::chrono::steady_clock::now();
    std::ostringstream out, err;
    cli::runFitCommand(arguments, out, err);
    auto end = std::chrono::steady_clock::now();
    serial += std::chrono::duration<double>(middle - start).count();
    batch += std::chrono::duration<double>(end - middle).count();
  }
  state.counters["speedup"] = serial / batch;
  state.counters["batch_ms"] = 1000 * batch / double(state.iterations());
  std::filesystem::remove_all(folder);
}
BENCHMARK(fitBatchOf300Files)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();

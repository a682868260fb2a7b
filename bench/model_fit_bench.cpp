// The exact model and the fit: figures of a cell, an exact curve of 1000 points, fits of a
// 26-point and a 100-point curve (and of ten 100-point curves in turn), the fits of a varied set
// of 264 curves, cells and modules, and a batch of 300 100-point files through solariv-fit
// (its counters: how well the batch spreads over the cores, and its cost a file beside the
// in-process fit's).
// Run: build/bench/solariv_model_fit_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>

#include "cli/fit_command.h"
#include "fit/cell_fit.h"
#include "fit/fit_error.h"
#include "machine/usable_cores.h"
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

/// A varied set of 264 curves of 100 points, as a lab's batch has them: cells and modules of
/// 1 to 150 cells in series, Rsh from 1e2 to 1e4 Ω (per cell), Rs and n spread, each exact and
/// with 0.05 % voltage and 0.1 % current noise. The counters give the mean and the median
/// over the curves of each one's fastest fit [µs], and how many fits failed.
std::vector<std::pair<fit::MeasuredCurve, model::CellParameters>> variedSet() {
  std::vector<std::pair<fit::MeasuredCurve, model::CellParameters>> set;
  std::mt19937_64 random(264);
  std::uniform_real_distribution<double> share(0, 1);
  const int cellCounts[] = {1, 1, 1, 36, 60, 72, 96, 150};
  while (set.size() < 264) {
    const int cells = cellCounts[set.size() / 2 % 8];
    const double S = cells == 1 ? 0.5 + share(random) : 100 + 150 * share(random);
    const double Rsh = std::pow(10, 2 + 2 * share(random)) * cells;
    const double Rs = (0.5 + 20 * share(random)) * cells / S;
    const double n = (1 + 0.8 * share(random)) * cells;
    const model::CellParameters cell{S,
                                     0.01 + 0.03 * share(random),
                                     Rs,
                                     Rsh,
                                     std::pow(10, -14 + 4 * share(random)) * (n / cells),
                                     n,
                                     290 + 30 * share(random)};
    fit::MeasuredCurve exact;
    try {
      exact = noisyCurve(cell, 100, unsigned(set.size()));
    } catch (const std::exception&) {
      continue;  // a cell without a power quadrant the generator cannot span
    }
    set.emplace_back(exact, cell);
    // The same cell without the noise.
    const model::SingleDiode diode(cell);
    fit::MeasuredCurve clean = exact;
    const double Voc = *model::exactFigures(cell).Voc;
    for (std::size_t k = 0; k < clean.voltages.size(); ++k) {
      clean.voltages[k] = Voc * (-0.1 + 1.12 * double(k) / 99);
      clean.currents[k] = diode.current(clean.voltages[k]);
    }
    set.emplace_back(clean, cell);
  }
  return set;
}

void fitVariedSet(benchmark::State& state) {
  const auto set = variedSet();
  // Each curve's fastest fit over the runs: on a shared machine, the others' load only adds.
  std::vector<double> times(set.size(), HUGE_VAL);
  int failed = 0;
  for (auto _ : state) {
    failed = 0;
    for (std::size_t k = 0; k < set.size(); ++k) {
      const auto& [curve, cell] = set[k];
      const auto start = std::chrono::steady_clock::now();
      try {
        benchmark::DoNotOptimize(fit::fitCurves({curve}, cell.S, cell.T));
      } catch (const fit::FitError&) {
        ++failed;
      }
      times[k] = std::min(times[k], std::chrono::duration<double, std::micro>(
                                        std::chrono::steady_clock::now() - start)
                                        .count());
    }
  }
  std::vector<double> sorted = times;
  std::sort(sorted.begin(), sorted.end());
  double sum = 0;
  for (double t : times) sum += t;
  state.counters["mean_us"] = sum / double(times.size());
  state.counters["median_us"] = sorted[sorted.size() / 2];
  state.counters["failed"] = failed;
}
BENCHMARK(fitVariedSet)->Unit(benchmark::kMillisecond);

/// The process's CPU time so far, over all its threads [s].
double processSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) + 1e-9 * double(now.tv_nsec);
}

/// The process's kernel time so far [s] and its minor page faults, over all its threads.
struct KernelUse {
  double seconds = 0;
  double minorFaults = 0;
};

KernelUse kernelUse() {
  rusage use{};
  getrusage(RUSAGE_SELF, &use);
  return {double(use.ru_stime.tv_sec) + 1e-6 * double(use.ru_stime.tv_usec), double(use.ru_minflt)};
}

/// The in-process fits of `curves`, spread over as many threads as the batch takes, each
/// thread taking the next curve: the fit alone under the same load of the cores as the batch
/// (cores that run side by side share caches and memory and each runs slower).
void fitOnEveryCore(const std::vector<fit::MeasuredCurve>& curves) {
  std::atomic<std::size_t> next = 0;
  const auto fitNext = [&] {
    for (std::size_t k; (k = next++) < curves.size();)
      benchmark::DoNotOptimize(fit::fitCurves({curves[k]}, 0.5, 300));
  };
  std::vector<std::thread> threads;
  for (unsigned t = 1; t < machine::usableCores(); ++t) threads.emplace_back(fitNext);
  fitNext();
  for (std::thread& thread : threads) thread.join();
}

/// The counters: "speedup", the command on one file at a time over the command on all 300;
/// "wall_over_cpu", the batch's wall time over its CPU time (0.5 where two cores are both
/// busy throughout); "file_us", the batch's CPU time a file (reading, fitting, the JSON),
/// "file_kernel_us" the kernel's part of it (getrusage, which may count it by the clock's
/// ticks: only many runs tell) and "file_faults" its minor page faults; "fit_us", the CPU time of
/// the in-process fit alone of the same curves on one thread, and "cores_fit_us", that of the same
/// fits on as many threads as the batch takes.
void fitBatchOf300Files(benchmark::State& state) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "solariv_batch";
  std::filesystem::create_directories(folder);
  std::vector<std::string> arguments = {"--json", "--area", "0.5"};
  std::vector<fit::MeasuredCurve> curves;
  for (unsigned k = 0; k < 300; ++k) {
    const fit::MeasuredCurve curve = noisyCurve(defaultCell, 100, k);
    const std::string path = (folder / ("curve" + std::to_string(k) + ".txt")).string();
    std::ofstream file(path);
    file.precision(17);
    for (std::size_t p = 0; p < curve.voltages.size(); ++p) {
      file << curve.voltages[p] << ' ' << curve.currents[p] * 1000 << '\n';
    }
    arguments.push_back(path);
    curves.push_back(curve);
  }
  double serial = 0, batch = 0, batchCpu = 0, batchKernel = 0, batchFaults = 0, fitting = 0,
         coresFitting = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    for (std::size_t k = 3; k < arguments.size(); ++k) {
      std::ostringstream out, err;
      cli::runFitCommand({"--json", "--area", "0.5", arguments[k]}, out, err);
    }
    auto middle = std::chrono::steady_clock::now();
    // The answers go where the command's go, through a file's buffer to the system, not
    // piled up in a string that grows (and faults in pages) as the answers come.
    std::ofstream out("/dev/null");
    std::ostringstream err;
    const double cpuBefore = processSeconds();
    const KernelUse kernelBefore = kernelUse();
    cli::runFitCommand(arguments, out, err);
    batchCpu += processSeconds() - cpuBefore;
    const KernelUse kernelAfter = kernelUse();
    batchKernel += kernelAfter.seconds - kernelBefore.seconds;
    batchFaults += kernelAfter.minorFaults - kernelBefore.minorFaults;
    auto end = std::chrono::steady_clock::now();
    const double fitBefore = processSeconds();
    for (const fit::MeasuredCurve& curve : curves) {
      benchmark::DoNotOptimize(fit::fitCurves({curve}, 0.5, 300));
    }
    fitting += processSeconds() - fitBefore;
    const double coresBefore = processSeconds();
    fitOnEveryCore(curves);
    coresFitting += processSeconds() - coresBefore;
    serial += std::chrono::duration<double>(middle - start).count();
    batch += std::chrono::duration<double>(end - middle).count();
  }
  const double runs = double(state.iterations());
  state.counters["speedup"] = serial / batch;
  state.counters["batch_ms"] = 1000 * batch / runs;
  state.counters["wall_over_cpu"] = batch / batchCpu;
  state.counters["file_us"] = 1e6 * batchCpu / runs / double(curves.size());
  state.counters["file_kernel_us"] = 1e6 * batchKernel / runs / double(curves.size());
  state.counters["file_faults"] = batchFaults / runs / double(curves.size());
  state.counters["fit_us"] = 1e6 * fitting / runs / double(curves.size());
  state.counters["cores_fit_us"] = 1e6 * coresFitting / runs / double(curves.size());
  std::filesystem::remove_all(folder);
}
BENCHMARK(fitBatchOf300Files)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();

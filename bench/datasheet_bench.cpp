// Datasheets: one datasheet solved (each law, over 1000 drawn modules in turn), a library of
// 20,000 modules on one thread and on every core (its "speedup" counter: the one-thread time
// over the all-core time, measured side by side), and solariv-datasheet as a process on that
// library written as CSV.
// Run: build/bench/solariv_datasheet_bench
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "calc/number_text.h"
#include "conditions/datasheet_library.h"
#include "support/consistent_datasheets.h"

namespace {

const std::vector<conditions::LibraryModule>& drawn() {
  static const auto modules = support::consistentDatasheets(1000, 7);
  return modules;
}

const std::vector<conditions::LibraryModule>& library() {
  static const auto modules = [] {
    std::vector<conditions::LibraryModule> rows;
    for (int copy = 0; copy < 20; ++copy) {
      for (const auto& module : support::consistentDatasheets(1000, 100 + copy)) {
        rows.push_back(module);
      }
    }
    return rows;
  }();
  return modules;
}

void oneDatasheet(benchmark::State& state, conditions::DatasheetLaw law) {
  std::size_t k = 0, unsolved = 0;
  for (auto _ : state) {
    const auto solution = conditions::solveDatasheet(drawn()[k++ % drawn().size()].datasheet, law);
    unsolved += !solution.parameters;
    benchmark::DoNotOptimize(solution);
  }
  state.counters["unsolved"] = double(unsolved);
}
BENCHMARK_CAPTURE(oneDatasheet, cec, conditions::DatasheetLaw::cec)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(oneDatasheet, desoto, conditions::DatasheetLaw::deSoto)
    ->Unit(benchmark::kMicrosecond);

double secondsOf(unsigned workers) {
  const auto start = std::chrono::steady_clock::now();
  benchmark::DoNotOptimize(
      conditions::solveLibrary(library(), conditions::DatasheetLaw::cec, workers));
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void library20000(benchmark::State& state) {
  library();  // drawn before the clock starts
  double one = 0, all = 0;
  for (auto _ : state) {
    one += secondsOf(1);
    const double allCores = secondsOf(0);
    all += allCores;
    state.SetIterationTime(allCores);
  }
  state.counters["one_thread_s"] = one / double(state.iterations());
  state.counters["speedup"] = one / all;
}
BENCHMARK(library20000)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

void process20000(benchmark::State& state) {
  const std::string path =
      (std::filesystem::temp_directory_path() / "solariv_datasheet_bench.csv").string();
  {
    std::ofstream csv(path);
    csv << "Name,Isc,Voc,Imp,Vmp,alpha_sc,beta_voc,Ns\n";
    for (const auto& m : library()) {
      const auto& d = m.datasheet;
      csv << m.name;
      for (double v : {d.Isc, d.Voc, d.Imp, d.Vmp, d.alphaSc, d.betaVoc, d.cells}) {
        csv << ',' << calc::formatShortest(v);
      }
      csv << '\n';
    }
  }
  const std::string command = std::string(SOLARIV_DATASHEET) + " " + path + " > /dev/null";
  int status = 0;
  for (auto _ : state) status = std::system(command.c_str());
  state.counters["exit_status"] = status;
  std::filesystem::remove(path);
}
BENCHMARK(process20000)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// A fit across conditions: the reference parameters of a 60-cell module from matrices of 28
// and of 3,024 exact 100-point curves (100 to 1100 W/m², 15 to 75 °C).
// Run: build/bench/solariv_conditions_fit_bench
#include <benchmark/benchmark.h>

#include "conditions/conditions_fit.h"
#include "model/figures.h"
#include "model/single_diode.h"

namespace {

const model::CellParameters module60{1, 9.0054, 0.2997, 500.86, 6.03e-11, 57.5, 298.15};
const model::DeSotoLaw law60{0.0045, 4};

std::vector<conditions::CurveAtConditions> matrix(int irradiances, int temperatures) {
  std::vector<conditions::CurveAtConditions> curves;
  for (int g = 0; g < irradiances; ++g) {
    for (int t = 0; t < temperatures; ++t) {
      const double G = 100 + 1000.0 * g / (irradiances - 1);
      const double T = 288.15 + 60.0 * t / (temperatures - 1);
      const model::CellParameters cell = model::deSotoCell(module60, law60, {G, T});
      const model::SingleDiode diode(cell);
      const double Voc = *model::exactFigures(cell).Voc;
      fit::MeasuredCurve curve;
      for (int k = 0; k < 100; ++k) {
        curve.voltages.push_back(1.01 * Voc * k / 99);
        curve.currents.push_back(diode.current(curve.voltages.back()));
      }
      curves.push_back({curve, {G, T}});
    }
  }
  return curves;
}

void fitMatrix(benchmark::State& state) {
  const auto curves = matrix(int(state.range(0)), int(state.range(1)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(conditions::fitAcrossConditions(curves, 1, law60));
  }
  state.counters["curves"] = double(curves.size());
}
BENCHMARK(fitMatrix)->Args({7, 4})->Args({84, 36})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// A fit across conditions: the reference parameters of a 60-cell module from matrices of 28
// and of 3,024 exact 100-point curves (100 to 1100 W/m², 15 to 75 °C), by the De Soto law
// with αsc given, with αsc fitted, and by the PVsyst law. Target: 3,000 curves in seconds.
// Run: build/bench/solariv_conditions_fit_bench
#include <benchmark/benchmark.h>

#include "conditions/conditions_fit.h"
#include "model/figures.h"
#include "model/single_diode.h"

namespace {

const model::CellParameters module60{1, 9.0054, 0.2997, 500.86, 6.03e-11, 57.5, 298.15};
const model::DeSotoLaw law60{0.0045, 4};
const model::PvsystLaw pvsyst60{0.0045, 60, -0.0003, 2500, 5.5};
const conditions::ConditionsLaw laws[] = {law60, law60, pvsyst60};

std::vector<conditions::CurveAtConditions> matrix(int irradiances, int temperatures,
                                                  const conditions::ConditionsLaw& law) {
  std::vector<conditions::CurveAtConditions> curves;
  for (int g = 0; g < irradiances; ++g) {
    for (int t = 0; t < temperatures; ++t) {
      const double G = 100 + 1000.0 * g / (irradiances - 1);
      const double T = 288.15 + 60.0 * t / (temperatures - 1);
      const model::CellParameters cell = conditions::cellAtConditions(module60, law, {G, T});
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

/// range(2): 0 De Soto with αsc given, 1 De Soto with αsc fitted, 2 PVsyst with αsc given
void fitMatrix(benchmark::State& state) {
  const conditions::ConditionsLaw& law = laws[state.range(2)];
  const auto curves = matrix(int(state.range(0)), int(state.range(1)), law);
  for (auto _ : state) {
    benchmark::DoNotOptimize(conditions::fitAcrossConditions(curves, 1, law, state.range(2) == 1));
  }
  state.counters["curves"] = double(curves.size());
}
BENCHMARK(fitMatrix)
    ->ArgsProduct({{7}, {4}, {0, 1, 2}})
    ->ArgsProduct({{84}, {36}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

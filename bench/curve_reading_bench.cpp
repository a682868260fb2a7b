// Reading a measured curve: a million-point file in the program's own listing format (about
// 40 bytes a line), read whole by fit::parseCurve, beside the pieces its time is made of: the
// numbers alone read by calc::parseNumber (the command line's number texts), by std::from_chars
// and by fast_float (which the reader uses), and the lines alone split into their two fields.
// Run: build/bench/solariv_curve_reading_bench
#include <benchmark/benchmark.h>

#include <fast_float/fast_float.h>
#include <charconv>
#include <random>
#include <string>
#include <string_view>

#include "calc/number_text.h"
#include "fit/measured_curve.h"

namespace {

constexpr int pointCount = 1000000;

/// A listing-like text: "V     I" with 15 significant digits, CR LF line ends.
const std::string& millionPointText() {
  static const std::string text = [] {
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> current(-5, 1);
    std::string out = "V [V]     I [mA]\r\n";
    for (int k = 0; k < pointCount; ++k) {
      out += calc::formatGeneral(-0.2 + 0.9 * k / pointCount) + "     " +
             calc::formatGeneral(current(random)) + "\r\n";
    }
    return out;
  }();
  return text;
}

/// Calls `field` on both fields of every point line.
template <class Field>
void forEachField(const std::string& text, Field field) {
  std::string_view rest = text;
  rest.remove_prefix(rest.find('\n') + 1);
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end - 1);
    rest.remove_prefix(end + 1);
    const std::size_t gap = line.find(' ');
    field(line.substr(0, gap));
    field(line.substr(line.find_first_not_of(' ', gap)));
  }
}

void parseCurve(benchmark::State& state) {
  const std::string& text = millionPointText();
  for (auto _ : state) benchmark::DoNotOptimize(fit::parseCurve(text, "bench", {}));
  state.SetItemsProcessed(state.iterations() * pointCount);
}
BENCHMARK(parseCurve)->Unit(benchmark::kMillisecond);

void splitLinesOnly(benchmark::State& state) {
  const std::string& text = millionPointText();
  for (auto _ : state) {
    std::size_t bytes = 0;
    forEachField(text, [&](std::string_view field) { bytes += field.size(); });
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(state.iterations() * pointCount);
}
BENCHMARK(splitLinesOnly)->Unit(benchmark::kMillisecond);

/// Every field of the file read by `read` (a field's text to its number) and summed.
template <class Read>
void sumEveryField(benchmark::State& state, Read read) {
  const std::string& text = millionPointText();
  for (auto _ : state) {
    double sum = 0;
    forEachField(text, [&](std::string_view field) { sum += read(field); });
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * pointCount);
}

void numbersByParseNumber(benchmark::State& state) {
  sumEveryField(state, [](std::string_view field) { return calc::parseNumber(field); });
}
BENCHMARK(numbersByParseNumber)->Unit(benchmark::kMillisecond);

void numbersByFromChars(benchmark::State& state) {
  sumEveryField(state, [](std::string_view field) {
    double value = 0;
    std::from_chars(field.data(), field.data() + field.size(), value);
    return value;
  });
}
BENCHMARK(numbersByFromChars)->Unit(benchmark::kMillisecond);

void numbersByFastFloat(benchmark::State& state) {
  sumEveryField(state, [](std::string_view field) {
    double value = 0;
    fast_float::from_chars(field.data(), field.data() + field.size(), value);
    return value;
  });
}
BENCHMARK(numbersByFastFloat)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

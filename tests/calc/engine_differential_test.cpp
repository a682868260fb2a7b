// The fast engine against the literal sweep: every call to the window in order, the error,
// and every working value left behind, bit for bit, over single runs and sequences of runs.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "calc/errors.h"
#include "calc/fast_sweep.h"
#include "calc/literal_sweep.h"
#include "support/call_log_sink.h"
#include "support/window_state.h"
#include "support/working_value_list.h"

namespace {

using Inputs = std::vector<std::string>;  // seven texts

struct DiffCase {
  std::string name;
  std::vector<Inputs> runs;  // made in order on one window
  std::string separator = ".";
};

std::ostream& operator<<(std::ostream& out, const DiffCase& c) { return out << c.name; }

struct Outcome {
  std::vector<std::string> log;  // every call of every run, with each run's error
  calc::WorkingValues state;
};

template <void (*Engine)(calc::WorkingValues&, calc::RunSink&)>
Outcome runAll(const DiffCase& c) {
  Outcome outcome{{}, testing_support::freshWindowState()};
  testing_support::CallLogSink sink;
  sink.separator = c.separator;
  for (const Inputs& inputs : c.runs) {
    sink.inputs = inputs;
    try {
      Engine(outcome.state, sink);
      sink.log.emplace_back("ended");
    } catch (const calc::Error& e) {
      sink.log.emplace_back(std::string("error ") + typeid(e).name() + " " + e.what());
    }
  }
  outcome.log = std::move(sink.log);
  return outcome;
}

void expectSameRun(const DiffCase& c) {
  const Outcome literal = runAll<calc::runLiteralSweep>(c);
  const Outcome fast = runAll<calc::runFastSweep>(c);
  const size_t common = std::min(literal.log.size(), fast.log.size());
  for (size_t i = 0; i < common; ++i) {
    if (literal.log[i] != fast.log[i]) {
      ADD_FAILURE() << c.name << ": call " << i << " differs\n  literal: " << literal.log[i]
                    << "\n  fast:    " << fast.log[i];
      break;
    }
  }
  EXPECT_EQ(literal.log.size(), fast.log.size()) << c.name;
  EXPECT_EQ(literal.state.SaveFileName, fast.state.SaveFileName);
  const auto a = testing_support::workingValueList(literal.state);
  const auto b = testing_support::workingValueList(fast.state);
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(std::bit_cast<uint64_t>(a[i].second), std::bit_cast<uint64_t>(b[i].second))
        << c.name << ": " << a[i].first << " literal " << a[i].second << ", fast " << b[i].second;
  }
}

std::string text(double value) {
  char buffer[64];
  return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

Inputs with(std::initializer_list<std::pair<int, std::string>> changes) {
  Inputs inputs = {"0.5", "0.01", "10", "50000", "1e-13", "1", "300"};
  for (const auto& [box, value] : changes) inputs[box - 1] = value;
  return inputs;
}

/// Jph for which d is exactly 5e-8 (or the next double above) at the trial nearest zero, with
/// Icalc = −Jph at every trial (Jo = 0, Rs = 0, an enormous Rsh).
std::string tolerancePhotocurrent(bool justAbove) {
  double nearestZero = -0.0051;
  for (int i = 1; i < 51001; ++i) nearestZero += 1e-7;
  const double target = justAbove ? std::nextafter(5e-8, 1.0) : 5e-8;
  return text(target - nearestZero);
}

std::vector<DiffCase> fixedCases() {
  const Inputs defaults = with({});
  return {
      {"default", {defaults}},
      {"low_shunt", {{"0.5", "0.01", "2", "500", "1e-12", "1.3", "300"}}},
      {"hot_cell", {{"1", "0.004", "5", "20000", "1e-10", "1.5", "350"}}},
      {"large_area", {{"2", "0.002", "1", "100000", "1e-14", "1", "290"}}},
      {"steep_series", {with({{3, "100"}, {2, "0.008"}})}},
      {"no_series", {{"1", "0.005", "0", "1e6", "1e-12", "1", "300"}}},
      {"dark_cell", {with({{2, "0"}})}},
      {"photocurrent_below_the_grid", {with({{2, "0.02"}})}},
      {"rsc_on_one_trial_current", {with({{4, "500000"}})}},
      {"ideality_2_at_400K", {with({{6, "2"}, {7, "400"}})}},
      {"cold_leaky", {with({{5, "1e-11"}, {6, "1.2"}, {7, "250"}})}},
      {"small_area", {with({{1, "0.01"}, {2, "0.03"}})}},
      {"shunted", {{"1", "0.001", "50", "1000", "1e-13", "1", "300"}}},
      {"malformed_rsh", {with({{4, "abc"}})}},
      {"empty_area", {with({{1, ""}})}},
      {"overflowing_text", {with({{3, "1e400"}})}},
      {"n_zero", {with({{6, "0"}})}},
      {"t_zero", {with({{7, "0"}})}},
      {"rsh_zero", {with({{4, "0"}})}},
      {"no_saturation_current_exp_overflow", {with({{5, "0"}, {3, "10000"}})}},
      {"no_saturation_current", {with({{5, "0"}})}},
      {"invalid_in_mid_run", {with({{5, "0"}, {3, "3560"}})}},
      {"invalid_in_mid_voltage", {with({{5, "0"}, {3, "-3560"}})}},
      // The failing trial stops at Id, which keeps the huge value of the trial before it.
      {"diode_overflow_in_mid_voltage", {with({{5, "1e10"}, {3, "-3560"}})}},
      {"no_area_efficiency_fails", {with({{1, "0"}})}},
      {"series_10k_silent_overflow", {with({{3, "10000"}})}},
      {"series_1M", {with({{3, "1e6"}})}},
      {"diode_current_overflows", {with({{5, "1e250"}, {3, "1000"}})}},
      // Diode currents beyond every trusted bound: each trial is scanned exactly, on two threads.
      {"fallback_exact_scan", {{"1", "0.01", "0", "50000", "1e305", "1", "300"}}},
      {"nkT_underflows", {with({{6, "1e-300"}, {7, "1e-10"}})}},
      // Shared terms that raise at every trial: the very first trial must raise, not the first
      // one the engine happens to scan.
      {"nkT_overflows", {with({{6, "1e300"}, {7, "1e300"}})}},
      {"photocurrent_overflows", {with({{1, "1e300"}, {2, "1e10"}, {5, "0"}})}},
      {"tiny_ideality", {with({{6, "1e-20"}})}},
      {"negative_series", {with({{3, "-10"}})}},
      {"negative_shunt", {with({{4, "-50000"}})}},
      {"negative_saturation", {with({{5, "-1e-13"}})}},
      {"negative_ideality", {with({{6, "-1"}})}},
      {"negative_temperature", {with({{7, "-300"}})}},
      {"negative_area", {with({{1, "-0.5"}})}},
      {"negative_photocurrent", {with({{2, "-0.01"}})}},
      {"huge_photocurrent", {with({{2, "1e10"}})}},
      {"tiny_shunt", {with({{4, "1e-300"}})}},
      {"denormal_shunt", {with({{4, "1e-310"}})}},
      {"huge_series", {with({{3, "1e300"}})}},
      {"tolerance_exactly", {{"1", tolerancePhotocurrent(false), "0", "1e300", "0", "1", "300"}}},
      {"tolerance_just_above", {{"1", tolerancePhotocurrent(true), "0", "1e300", "0", "1", "300"}}},
      {"near_flat_difference", {{"1", "2e-7", "-1000", "1000", "0", "1", "300"}}},
      {"two_default_runs", {defaults, defaults}},
      {"default_then_large_photocurrent", {defaults, with({{2, "0.02"}})}},
      {"failed_close_then_default", {with({{2, "0.02"}}), defaults}},
      {"default_malformed_default", {defaults, with({{7, "x"}}), defaults}},
      {"default_error_then_negative_series", {defaults, with({{6, "0"}}), with({{3, "-10"}})}},
      {"comma_separator", {{"0,5", "0,01", "10", "50000", "1e-13", "1", "300"}}, ","},
  };
}

class EngineDifferential : public testing::TestWithParam<DiffCase> {};

TEST_P(EngineDifferential, FastMatchesLiteral) { expectSameRun(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Fixed, EngineDifferential, testing::ValuesIn(fixedCases()),
                         [](const testing::TestParamInfo<DiffCase>& info) {
                           return info.param.name;
                         });

/// A parameter text drawn from plausible ranges most of the time, and from zero, negative,
/// tiny and huge values now and then.
std::string randomText(std::mt19937_64& random, double low, double high, bool logScale) {
  std::uniform_real_distribution<double> unit(0, 1);
  const double u = unit(random);
  if (u < 0.04) return "0";
  if (u < 0.08) return text(-std::exp(std::log(1e-3) + unit(random) * std::log(1e6)));
  if (u < 0.10) return text(std::pow(10.0, -300 + 600 * unit(random)));
  const double x = unit(random);
  return text(logScale ? std::exp(std::log(low) + x * (std::log(high) - std::log(low)))
                       : low + x * (high - low));
}

TEST(EngineThreads, SecondThreadOnlyForLongRuns) {
  // Decided from the work counted, so the same on every machine: the differential cases above
  // cover both paths (default: one thread; fallback_exact_scan: two).
  const struct {
    Inputs inputs;
    bool helped;
  } rows[] = {{with({}), false},
              {with({{2, "0.02"}}), false},
              {{"1", "0.01", "0", "50000", "1e305", "1", "300"}, true}};
  for (const auto& row : rows) {
    calc::WorkingValues state = testing_support::freshWindowState();
    testing_support::CallLogSink sink;
    sink.inputs = row.inputs;
    calc::FastSweepReport report;
    try {
      calc::runFastSweep(state, sink, report);
    } catch (const calc::Error&) {
    }
    EXPECT_EQ(report.helperThread, row.helped) << row.inputs[4];
  }
}

TEST(EngineDifferentialRandom, SeededRandomCells) {
  uint64_t seed = 20261216;  // fixed, so that every run tests the same cells unless told
  if (const char* given = std::getenv("SOLARIV_DIFF_SEED"))
    seed = std::strtoull(given, nullptr, 10);
  std::cout << "seed " << seed << " (set SOLARIV_DIFF_SEED to repeat)\n";
  std::mt19937_64 random(seed);
  DiffCase sequence{"random", {}};
  for (int run = 0; run < 3; ++run) {
    sequence.runs.push_back(
        {randomText(random, 0.05, 5, true), randomText(random, 1e-4, 0.03, true),
         randomText(random, 0, 200, false), randomText(random, 10, 1e7, true),
         randomText(random, 1e-15, 1e-6, true), randomText(random, 0.8, 3, false),
         randomText(random, 200, 450, false)});
  }
  std::ostringstream described;
  for (const Inputs& inputs : sequence.runs) {
    for (const std::string& t : inputs) described << t << ' ';
    described << "| ";
  }
  SCOPED_TRACE("seed " + std::to_string(seed) + ": " + described.str());
  expectSameRun(sequence);
}

}  // namespace

#include "fast_sweep.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <thread>
#include <vector>

#include "cell_model.h"
#include "checked_float.h"
#include "run_steps.h"
#include "trial.h"
#include "trial_grid.h"

namespace calc {
namespace {

/// A run that has cost this many trial evaluations and is not over is worth a second thread
/// (a plausible cell's whole run costs about 40,000; one voltage scanned exactly, 151,000).
constexpr uint64_t helpAfterEvaluations = 100'000;

/// Blocks of at most this many trials are scanned exactly rather than halved again.
constexpr size_t scanBlock = 8;

/// A block up to this size whose ends both escape every bound (non-finite, or too close to the
/// end of the double range) is scanned at once: halving it would mostly add evaluations.
constexpr size_t unboundedBlock = 4096;

/// Bounds above this are too close to the end of the double range to prove anything with.
constexpr double headroom = 1e300;

/// The exponential may miss monotonicity by an ulp or two; a block's bounds on d are widened by
/// this fraction of the magnitudes involved (256 ulps of their sum, far more than any wobble).
constexpr double wobble = 0x1p-44;

/// The terms of a run that are the same at every trial, with the products every trial
/// recomputes (the same doubles each time).
struct RunTerms {
  TrialInputs inputs;
  double Rs, nkT, Io, photocurrent, Rsh;
};

RunTerms runTerms(const WorkingValues& w) {
  return {trialInputs(w), w.Rs, (w.n * model::k) * w.T, w.Io, w.Jph * w.S, w.Rsh};
}

/// Every intermediate of one trial, in plain IEEE arithmetic: the same doubles as the run's
/// checked trial produces wherever that raises nothing.
struct Trial {
  double I, Vd, arg, Id, A, B, Icalc, d;
};

Trial evaluate(const RunTerms& t, double V, double I) {
  Trial e;
  e.I = I;
  e.d = trialDifference<PlainArithmetic>(t.inputs, V, I, e);
  return e;
}

bool usable(double x) { return std::fabs(x) <= headroom; }  // false for infinities and NaN

bool usable(const Trial& e) {
  return usable(e.Vd) && usable(e.arg) && usable(e.Id) && usable(e.A) && usable(e.B) &&
         usable(e.Icalc) && usable(e.d);
}

/// Whether a trial whose intermediates are all finite can be taken from plain arithmetic: so
/// it can when the terms shared by every trial are finite and divide safely, because then an
/// operation that overflows, divides by zero or is invalid leaves a non-finite intermediate.
bool plainIsExact(const RunTerms& t) {
  return std::isfinite(t.nkT) && t.nkT != 0 && std::isfinite(t.photocurrent) && t.Rsh != 0;
}

/// True when no trial between `a` and `b` (the block's first and last trial) can be a solution
/// point or raise an error.
bool provablyEmpty(const Trial& a, const Trial& b, const RunTerms& t) {
  // Shared terms that overflowed or divide by zero make every trial raise, even where the plain
  // values look harmless (an infinite n·k·T turns every exponent into 0): skip nothing then, so
  // that the first trial raises as it does in the literal sweep.
  if (!plainIsExact(t)) return false;
  if (usable(a) && usable(b)) {
    // A = Id − Jph·S and B = Vd/Rsh are each monotone over the block; their sum need not be,
    // but it lies between the sums of their smallest and of their largest values.
    const double icalcLow = std::min(a.A, b.A) + std::min(a.B, b.B);
    const double icalcHigh = std::max(a.A, b.A) + std::max(a.B, b.B);
    const double dLow = a.I - icalcHigh;
    const double dHigh = b.I - icalcLow;
    if (!usable(icalcLow) || !usable(icalcHigh) || !usable(dLow) || !usable(dHigh)) return false;
    // Those bounds forget that I and B move together. In exact arithmetic I − B is linear in I,
    // (1 + Rs/Rsh)·I − V/Rsh, so it too lies between its values at the ends, and d = (I − B) − A
    // up to roundings, which the margin covers. This bound stays tight where d is nearly flat.
    const double hA = a.I - a.B, hB = b.I - b.B;
    const double dLowLinear = std::min(hA, hB) - std::max(a.A, b.A);
    const double dHighLinear = std::max(hA, hB) - std::min(a.A, b.A);
    if (!usable(dLowLinear) || !usable(dHighLinear)) return false;
    const double shuntSlope =
        std::max(std::fabs(t.Rs * a.I), std::fabs(t.Rs * b.I)) / std::fabs(t.Rsh);
    const double magnitude = std::max(std::fabs(a.Id), std::fabs(b.Id)) +
                             std::fabs(t.photocurrent) + std::max(std::fabs(a.B), std::fabs(b.B)) +
                             std::max(std::fabs(icalcLow), std::fabs(icalcHigh)) +
                             std::max(std::fabs(a.I), std::fabs(b.I)) + shuntSlope +
                             std::max(std::fabs(a.Vd), std::fabs(b.Vd)) / std::fabs(t.Rsh);
    if (!usable(magnitude)) return false;
    const double margin = model::tolerance + wobble * magnitude;
    const double low = std::max(dLow, dLowLinear), high = std::min(dHigh, dHighLinear);
    return high < -margin || low > margin;
  }
  // Every exponent of the block overflows: each trial is ±infinite, no solution, and raises
  // nothing as long as Io ≠ 0 (infinity × 0 would be invalid) and the rest is finite.
  return usable(a.Vd) && usable(b.Vd) && usable(a.arg) && usable(b.arg) &&
         a.arg >= model::expOverflowArgument && b.arg >= model::expOverflowArgument && t.Io != 0 &&
         usable(t.photocurrent) && usable(a.B) && usable(b.B);
}

bool allFinite(const Trial& e) {
  return std::isfinite(e.Vd) && std::isfinite(e.arg) && std::isfinite(e.Id) && std::isfinite(e.A) &&
         std::isfinite(e.B) && std::isfinite(e.Icalc) && std::isfinite(e.d);
}

/// The trials of one voltage that the replay has to visit: its solution points in order, and
/// the trial at which the scan raised an error, if any (the scan stops there).
struct VoltageScan {
  std::vector<uint32_t> solutions;
  int64_t errorAt = -1;
};

/// Finds the solution points of one voltage without touching the window: a pure function of
/// the run's inputs, so that voltages can be scanned on both cores and replayed in order.
class VoltageScanner {
 public:
  VoltageScanner(const WorkingValues& w, const RunTerms& terms)
      : scratch_(w),
        terms_(terms),
        plainIsExact_(plainIsExact(terms)),
        currents_(trialGrid().currents) {}

  /// Trials evaluated so far, over every voltage this scanner has scanned.
  uint64_t evaluations() const { return evaluations_; }

  VoltageScan scan(double V) {
    scratch_.V = V;
    result_ = VoltageScan();
    const size_t last = currents_.size() - 1;
    evaluations_ += 2;
    try {
      sweepBlock(0, last, evaluate(terms_, V, currents_[0]), evaluate(terms_, V, currents_[last]));
    } catch (const Error&) {
      result_.errorAt = static_cast<int64_t>(errorCandidate_);
    }
    return std::move(result_);
  }

 private:
  void sweepBlock(size_t first, size_t last, const Trial& a, const Trial& b) {
    if (last - first + 1 <= scanBlock) {
      scanExactly(first, last);
      return;
    }
    if (provablyEmpty(a, b, terms_)) return;
    if (last - first + 1 <= unboundedBlock && !usable(a) && !usable(b)) {
      scanExactly(first, last);
      return;
    }
    const size_t middle = first + (last - first) / 2;
    evaluations_ += 2;
    sweepBlock(first, middle, a, evaluate(terms_, scratch_.V, currents_[middle]));
    sweepBlock(middle + 1, last, evaluate(terms_, scratch_.V, currents_[middle + 1]), b);
  }

  /// Scans trials first … last as the literal sweep does. A trial whose plain evaluation is
  /// finite throughout raised nothing and has the literal's d; any other is evaluated again
  /// with every step checked, which raises its error if it has one.
  void scanExactly(size_t first, size_t last) {
    evaluations_ += last - first + 1;
    for (size_t j = first; j <= last; ++j) {
      double d;
      const Trial plain = evaluate(terms_, scratch_.V, currents_[j]);
      if (plainIsExact_ && allFinite(plain)) {
        d = plain.d;
      } else {
        errorCandidate_ = j;
        scratch_.I = currents_[j];
        d = trialDifference(scratch_);
      }
      if (std::fabs(d) <= model::tolerance) result_.solutions.push_back(static_cast<uint32_t>(j));
    }
  }

  WorkingValues scratch_;  ///< the run's inputs; Vd and Id are scribbled on
  RunTerms terms_;
  bool plainIsExact_;
  std::span<const double> currents_;
  VoltageScan result_;
  size_t errorCandidate_ = 0;
  uint64_t evaluations_ = 0;
};

/// Scans every voltage and returns the scans in voltage order. A run that has cost the first
/// thread `helpAfterEvaluations` trial evaluations and is not over gets a second thread, which
/// takes voltages from the same queue; a plausible cell's whole run costs less than that.
/// Counting the work rather than the time makes the choice the same on every machine.
/// Voltages after one whose scan raised an error are left unscanned: the run ends there.
std::vector<VoltageScan> scanVoltages(const WorkingValues& w, const RunTerms& terms,
                                      const std::vector<double>& voltages, bool& helped) {
  std::vector<VoltageScan> scans(voltages.size());
  std::atomic<size_t> next{0};
  std::atomic<size_t> firstError{voltages.size()};
  const auto work = [&](VoltageScanner& scanner, auto keepGoing) {
    for (size_t k = next++; k < voltages.size() && k < firstError; k = next++) {
      scans[k] = scanner.scan(voltages[k]);
      if (scans[k].errorAt >= 0) {
        size_t seen = firstError;
        while (k < seen && !firstError.compare_exchange_weak(seen, k)) {
        }
      }
      if (!keepGoing()) return;
    }
  };

  std::exception_ptr failure;  // anything but a run error, from the helper thread
  std::thread helper;
  const auto startHelper = [&] {
    helper = std::thread([&] {
      try {
        VoltageScanner scanner(w, terms);
        work(scanner, [] { return true; });
      } catch (...) {
        failure = std::current_exception();
        firstError = 0;
      }
    });
  };
  try {
    VoltageScanner scanner(w, terms);
    work(scanner, [&] { return scanner.evaluations() < helpAfterEvaluations; });
    if (next < voltages.size() && next < firstError) {
      helped = true;
      startHelper();
      work(scanner, [] { return true; });
    }
  } catch (...) {
    firstError = 0;
    if (helper.joinable()) helper.join();
    throw;
  }
  if (helper.joinable()) helper.join();
  if (failure) std::rethrow_exception(failure);
  return scans;
}

class FastSweep {
 public:
  FastSweep(WorkingValues& w, RunSink& sink, FastSweepReport* report)
      : w_(w), sink_(sink), report_(report), currents_(trialGrid().currents) {}

  void run() {
    beginRun(w_, sink_);
    const RunTerms terms = runTerms(w_);
    std::vector<double> voltages;
    double V = model::firstVoltage;
    for (; V < model::voltageEnd; V = checked::add(V, model::voltageStep)) voltages.push_back(V);
    bool helped = false;
    const std::vector<VoltageScan> scans = scanVoltages(w_, terms, voltages, helped);
    if (report_) report_->helperThread = helped;

    for (size_t k = 0; k < voltages.size(); ++k) {
      w_.V = voltages[k];
      for (const uint32_t j : scans[k].solutions) {
        w_.I = currents_[j];
        trialDifference(w_);
        solutionPoint(w_, sink_, samples_);
      }
      if (scans[k].errorAt >= 0) failAt(voltages, k, static_cast<size_t>(scans[k].errorAt));
    }

    // Leave the loop variables as the literal scan leaves them: Vd and Id of the last trial,
    // I and V on the sums that ended their loops.
    w_.V = voltages.back();
    w_.I = currents_.back();
    trialDifference(w_);
    w_.I = trialGrid().endSum;
    w_.V = V;
    closingFigureStep(w_, sink_);
  }

 private:
  /// Raises the error of trial `j` of voltage `k`, leaving the state as the literal sweep
  /// leaves it: Vd and Id first as the trial before left them (a trial that raises nothing),
  /// then as far as the failing trial gets.
  [[noreturn]] void failAt(const std::vector<double>& voltages, size_t k, size_t j) {
    if (j > 0) {
      w_.I = currents_[j - 1];
      trialDifference(w_);
    } else if (k > 0) {
      w_.V = voltages[k - 1];
      w_.I = currents_.back();
      trialDifference(w_);
      w_.V = voltages[k];
    }
    w_.I = currents_[j];
    trialDifference(w_);
    std::abort();  // not reached: the trial raised its own error above
  }

  WorkingValues& w_;
  RunSink& sink_;
  FastSweepReport* report_;
  std::span<const double> currents_;
  FigureSamples samples_;
};

}  // namespace

void runFastSweep(WorkingValues& w, RunSink& sink) { FastSweep(w, sink, nullptr).run(); }

void runFastSweep(WorkingValues& w, RunSink& sink, FastSweepReport& report) {
  FastSweep(w, sink, &report).run();
}

}  // namespace calc

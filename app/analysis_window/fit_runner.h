#pragma once

#include <QObject>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "fit/cell_fit.h"

namespace app {

/// @brief Runs the window's fits on a thread of its own, so that the window stays responsive
/// while one lasts, and hands each outcome back on the GUI thread.
///
/// One fit runs at a time, and the newest request wins: start() while a fit runs asks that fit
/// to stop and runs the new one after it; the older one's outcome is never delivered. cancel()
/// asks the running fit to stop and drops its outcome. The fit reads only the copies it was
/// given and is asked to stop through its stop token, which fit::fitCurves heeds between its
/// own steps and the runner checks before the fit begins and before its outcome is delivered.
///
/// Outcomes are delivered through a context object that the runner owns: once the runner is
/// gone, nothing more is delivered, whatever its owner's lifetime. Its destructor cancels and
/// waits at most `destructionWait` for the fit to end; a fit that does not end by then is left
/// to finish on its own, with nobody to tell.
///   FitRunner runner;
///   runner.start(request, [](std::optional<fit::FitResult> r, const std::string& error) {…});
///   runner.start(newer, …);  // the first one's callback never runs
class FitRunner {
 public:
  /// What to fit: the curves, with S [cm²] and T [K] given, and the fit's options.
  struct Request {
    std::vector<fit::MeasuredCurve> curves;
    double S = 0, T = 0;
    fit::FitOptions options = {};
  };
  /// The fit itself: fit::fitCurves, or a stand-in in tests. It may return early (its result is
  /// then dropped) once `stop` is requested.
  using Fitter = std::function<fit::FitResult(const Request& request, std::stop_token stop)>;
  /// The fitted cell, or the error's message (UTF-8) when the fit failed.
  using Finished =
      std::function<void(std::optional<fit::FitResult> result, const std::string& error)>;

  /// How long the destructor waits for a running fit to end.
  static constexpr std::chrono::milliseconds destructionWait{2000};

  /// Runs fit::fitCurves.
  FitRunner();
  /// Runs `fitter` instead: a seam for tests.
  explicit FitRunner(Fitter fitter);
  ~FitRunner();
  FitRunner(const FitRunner&) = delete;
  FitRunner& operator=(const FitRunner&) = delete;

  /// Fits `request` after asking any running fit to stop; `finished` runs later, from the
  /// event loop of the thread that made the runner, unless a newer start() or cancel() comes
  /// first.
  void start(Request request, Finished finished);
  /// Asks the running fit to stop and drops its outcome, and that of a waiting request.
  void cancel();

  /// True from start() until its `finished` has run, or until cancel().
  bool busy() const { return busy_; }

 private:
  struct Job {
    Request request;
    Finished finished;
    int number;  ///< which start() asked for it
  };
  struct Shared;  ///< what the worker thread shares with the runner, kept while either lives
  static void work(std::shared_ptr<Shared> shared, const Fitter& fitter);
  void deliver(int number, const Finished& finished, std::optional<fit::FitResult> result,
               const std::string& error);

  std::unique_ptr<QObject> context_;  ///< on the GUI thread; dies with the runner
  std::shared_ptr<Shared> shared_;
  std::thread worker_;
  int newest_ = 0;  ///< the number of the newest start(); only its outcome is delivered
  bool busy_ = false;
};

}  // namespace app

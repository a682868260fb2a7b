#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "fit/cell_fit.h"

namespace app {

/// @brief Runs one fit at a time on a thread of its own, so that the window stays responsive
/// while it lasts, and hands its outcome back on the GUI thread.
///
/// The fit reads only the copies it was given. A runner that is destroyed waits for its fit to
/// end; an outcome not yet delivered then goes with the receiver.
class FitRunner {
 public:
  using Fitter =
      std::function<fit::FitResult(const std::vector<fit::MeasuredCurve>&, double S, double T)>;
  /// The fitted cell, or the error's message (UTF-8) when the fit failed.
  using Finished =
      std::function<void(std::optional<fit::FitResult> result, const std::string& error)>;

  /// `receiver` is the GUI object on whose thread `finished` runs.
  explicit FitRunner(QObject* receiver) : receiver_(receiver) {}
  ~FitRunner();
  FitRunner(const FitRunner&) = delete;
  FitRunner& operator=(const FitRunner&) = delete;

  /// Starts fitting `curves` with S and T given; `finished` runs later, from the event loop.
  /// Call only when not busy().
  void start(std::vector<fit::MeasuredCurve> curves, double S, double T, Finished finished);

  /// True from start() until `finished` has run.
  bool busy() const { return busy_; }

  /// The fit that start() runs: fit::fitCurves, or a stand-in in tests.
  Fitter fitter = [](const std::vector<fit::MeasuredCurve>& curves, double S, double T) {
    return fit::fitCurves(curves, S, T);
  };

 private:
  QObject* receiver_;
  std::thread worker_;
  bool busy_ = false;
};

}  // namespace app

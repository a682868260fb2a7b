#include "app/analysis_window/fit_runner.h"

#include <QMetaObject>
#include <exception>

namespace app {

FitRunner::~FitRunner() {
  if (worker_.joinable()) worker_.join();
}

void FitRunner::start(std::vector<fit::MeasuredCurve> curves, double S, double T,
                      Finished finished) {
  if (worker_.joinable()) worker_.join();  // the last fit has ended: its outcome was delivered
  busy_ = true;
  worker_ = std::thread([this, curves = std::move(curves), S, T, fitter = fitter,
                         finished = std::move(finished)]() mutable {
    std::optional<fit::FitResult> result;
    std::string error;
    try {
      result = fitter(curves, S, T);
    } catch (const std::exception& e) {
      error = e.what();
    } catch (...) {
      error = "不明な例外";
    }
    QMetaObject::invokeMethod(
        receiver_,
        [this, result = std::move(result), error = std::move(error),
         finished = std::move(finished)]() mutable {
          busy_ = false;
          finished(std::move(result), error);
        },
        Qt::QueuedConnection);
  });
}

}  // namespace app

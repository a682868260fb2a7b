#include "app/analysis_window/fit_runner.h"

#include <QMetaObject>
#include <condition_variable>
#include <exception>
#include <mutex>

namespace app {

struct FitRunner::Shared {
  std::mutex mutex;
  std::condition_variable wake;   ///< a request waits, or the runner is going
  std::condition_variable ended;  ///< the worker has returned
  std::optional<Job> waiting;     ///< the newest request, not yet begun
  std::stop_source running;       ///< the running fit's
  FitRunner* owner = nullptr;     ///< null once the runner is going
  QObject* context = nullptr;     ///< likewise
  bool workerEnded = false;
};

FitRunner::FitRunner()
    : FitRunner([](const Request& request, const std::stop_token& stop) {
        // Stopped between its own steps: a superseded or cancelled fit ends at once.
        return fit::fitCurves(request.curves, request.S, request.T, request.options,
                              [&stop] { return stop.stop_requested(); });
      }) {}

FitRunner::FitRunner(Fitter fitter)
    : context_(std::make_unique<QObject>()), shared_(std::make_shared<Shared>()) {
  shared_->owner = this;
  shared_->context = context_.get();
  worker_ = std::thread(&FitRunner::work, shared_, std::move(fitter));
}

FitRunner::~FitRunner() {
  std::unique_lock lock(shared_->mutex);
  shared_->owner = nullptr;
  shared_->context = nullptr;  // nothing more is posted; what was posted dies with context_
  shared_->waiting.reset();
  shared_->running.request_stop();
  shared_->wake.notify_all();
  const bool ended =
      shared_->ended.wait_for(lock, destructionWait, [this] { return shared_->workerEnded; });
  lock.unlock();
  // A fit that does not heed its stop token holds only its copies and the shared state.
  if (ended)
    worker_.join();
  else
    worker_.detach();
}

void FitRunner::start(Request request, Finished finished) {
  const std::lock_guard lock(shared_->mutex);
  shared_->running.request_stop();
  shared_->waiting = Job{std::move(request), std::move(finished), ++newest_};
  shared_->wake.notify_all();
  busy_ = true;
}

void FitRunner::cancel() {
  const std::lock_guard lock(shared_->mutex);
  shared_->running.request_stop();
  shared_->waiting.reset();
  ++newest_;  // an outcome posted already is dropped on arrival
  busy_ = false;
}

void FitRunner::work(std::shared_ptr<Shared> shared, const Fitter& fitter) {
  std::unique_lock lock(shared->mutex);
  for (;;) {
    shared->wake.wait(lock, [&] { return shared->waiting || !shared->owner; });
    if (!shared->owner) break;
    Job job = std::move(*shared->waiting);
    shared->waiting.reset();
    shared->running = std::stop_source();
    const std::stop_token stop = shared->running.get_token();
    lock.unlock();

    std::optional<fit::FitResult> result;
    std::string error;
    try {
      result = fitter(job.request, stop);
    } catch (const std::exception& e) {
      error = e.what();
    } catch (...) {
      error = "不明な例外";
    }

    lock.lock();
    if (stop.stop_requested() || !shared->owner) continue;  // superseded, cancelled or going
    QMetaObject::invokeMethod(
        shared->context,
        [owner = shared->owner, number = job.number, finished = std::move(job.finished),
         result = std::move(result), error = std::move(error)]() mutable {
          owner->deliver(number, finished, std::move(result), error);
        },
        Qt::QueuedConnection);
  }
  shared->workerEnded = true;
  shared->ended.notify_all();
}

void FitRunner::deliver(int number, const Finished& finished, std::optional<fit::FitResult> result,
                        const std::string& error) {
  // Runs on the GUI thread, so only while context_, and with it the runner, lives.
  if (number != newest_) return;
  busy_ = false;
  finished(std::move(result), error);
}

}  // namespace app

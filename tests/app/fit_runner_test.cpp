// The fit runner on its own: delivery on the GUI thread, the newest request winning,
// cancellation, and a destructor that neither waits for ever nor delivers afterwards.
#include <QtTest>
#include <atomic>
#include <memory>
#include <thread>

#include "app/analysis_window/fit_runner.h"
#include "support/next_modal.h"

using app::FitRunner;

namespace {

/// Set by heldFit once it has begun.
std::atomic<bool> fitBegun = false;

/// A stand-in fit: waits until `release` is set or it is asked to stop (if it heeds that),
/// then returns a cell whose Jph is the request's S, so that each outcome tells its request.
FitRunner::Fitter heldFit(const std::shared_ptr<std::atomic<bool>>& release,
                          bool heedsStop = true) {
  fitBegun = false;
  return [release, heedsStop](const FitRunner::Request& request, const std::stop_token& stop) {
    fitBegun = true;
    while (!*release && !(heedsStop && stop.stop_requested()))
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    fit::FitResult result;
    result.cell.Jph = request.S;
    return result;
  };
}

}  // namespace

class FitRunnerTest : public QObject {
  Q_OBJECT

 private slots:
  void theNewestRequestWins() {
    const auto release = std::make_shared<std::atomic<bool>>(false);
    FitRunner runner(heldFit(release));
    std::vector<double> delivered;
    const auto record = [&](std::optional<fit::FitResult> result, const std::string&) {
      QVERIFY(QThread::currentThread() == QCoreApplication::instance()->thread());
      delivered.push_back(result->cell.Jph);
    };
    runner.start({{}, 1, 300}, record);
    runner.start({{}, 2, 300}, record);
    runner.start({{}, 3, 300}, record);
    QVERIFY(runner.busy());
    *release = true;
    QTRY_VERIFY_WITH_TIMEOUT(!runner.busy(), stateTimeoutMs);
    QCoreApplication::processEvents();
    QCOMPARE(delivered, std::vector<double>{3});
  }

  void aCancelledFitDeliversNothing() {
    const auto release = std::make_shared<std::atomic<bool>>(false);
    FitRunner runner(heldFit(release, false));  // runs to its end despite the cancel
    int delivered = 0;
    runner.start({{}, 1, 300}, [&](auto, const std::string&) { ++delivered; });
    runner.cancel();
    QVERIFY(!runner.busy());
    *release = true;
    // A next request runs once the cancelled one has ended, and only it is delivered.
    double last = 0;
    runner.start({{}, 2, 300}, [&](std::optional<fit::FitResult> r, const std::string&) {
      ++delivered;
      if (r) last = r->cell.Jph;
    });
    QTRY_VERIFY_WITH_TIMEOUT(!runner.busy(), stateTimeoutMs);
    QCOMPARE(delivered, 1);
    QCOMPARE(last, 2.0);
  }

  void errorsAreDeliveredAsText() {
    FitRunner runner([](const FitRunner::Request&, const std::stop_token&) -> fit::FitResult {
      throw std::runtime_error("当てはめが収束しません");
    });
    std::optional<std::string> error;
    runner.start({{}, 1, 300},
                 [&](const std::optional<fit::FitResult>& result, const std::string& e) {
                   QVERIFY(!result);
                   error = e;
                 });
    QTRY_VERIFY_WITH_TIMEOUT(error, stateTimeoutMs);
    QCOMPARE(QString::fromStdString(*error), QString("当てはめが収束しません"));
  }

  void destroyedRunnerStopsItsFitAndDeliversNothing() {
    const auto release = std::make_shared<std::atomic<bool>>(false);
    bool delivered = false;
    {
      FitRunner runner(heldFit(release));
      runner.start({{}, 1, 300}, [&](auto, const std::string&) { delivered = true; });
      QVERIFY(QTest::qWaitFor([] { return fitBegun.load(); }, stateTimeoutMs));
    }  // asks the fit to stop and waits for it
    QCoreApplication::processEvents();
    QVERIFY(!delivered);
  }

  void destructorWaitIsBounded() {
    // A fit that never heeds its stop token: the runner goes after its bounded wait, and the
    // fit, released later, ends without anyone to tell.
    const auto release = std::make_shared<std::atomic<bool>>(false);
    bool delivered = false;
    {
      FitRunner runner(heldFit(release, false));
      runner.start({{}, 1, 300}, [&](auto, const std::string&) { delivered = true; });
      QVERIFY(QTest::qWaitFor([] { return fitBegun.load(); }, stateTimeoutMs));
    }
    *release = true;
    QCoreApplication::processEvents();
    QVERIFY(!delivered);
  }
};

QTEST_MAIN(FitRunnerTest)
#include "fit_runner_test.moc"

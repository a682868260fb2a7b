// From a character typed into the Rs box to the repainted windows: the key events, then the
// event loop until the chart has been painted again, as a user's keystroke runs. That is the
// conversion, the exact figures, two curves of 400 points, the figures table, the chart's
// content and then the repaint of everything that changed (the chart, the table, the Rs box)
// and the windows' flush. For the default cell and a 72-cell module; with a fit, its residual
// plot, and with three measured curves of 850 points, each fitted, with their residuals. The
// target is one frame, 16 ms.
//
// Counters per keystroke: event_loop_passes (passes of the event loop until the repaint: 1
// when the repaint waits for nothing), waits (the thread's voluntary context switches: it
// blocked) and preempted (involuntary ones: the scheduler gave its core to another process,
// which is where the wall time beyond the CPU time goes on a loaded machine).
//
// Run: build/bench/solariv_analysis_bench (offscreen); QT_QPA_PLATFORM=xcb under an X server
// for the platform's own repaint and flush.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include "app/analysis_window/analysis_form.h"
#include "app/main_window/form1.h"
#include "calc/number_text.h"
#include "fit/measured_curve.h"
#include "qt_benchmark_main.h"

namespace {

/// Counts the paint events of the widget it watches.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* watched) { watched->installEventFilter(this); }
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

/// The listing's points with their currents scaled by `factor`, as "V I[mA]" lines: another
/// measurement of a like cell.
QByteArray scaledCurveText(const fit::MeasuredCurve& curve, double factor) {
  QByteArray text;
  for (std::size_t k = 0; k < curve.voltages.size(); ++k)
    text +=
        QByteArray::fromStdString(calc::formatShortest(curve.voltages[k]) + ' ' +
                                  calc::formatShortest(curve.currents[k] * 1000 * factor) + '\n');
  return text;
}

/// Fits the current curve as 当てはめ does, and waits for the fit.
void fitCurrentCurve(app::TAnalysisForm& analysis) {
  analysis.FitButton->click();
  while (analysis.fitRunner().busy()) QCoreApplication::processEvents();
}

/// `count` measured curves in the window, each fitted: the default run's listing, then copies
/// with their currents scaled by 1.02, 1.04, … added beside it. Empty, or why not.
std::string openFittedCurves(app::TForm1& form, app::TAnalysisForm& analysis, int count,
                             const QTemporaryDir& folder) {
  form.Button1->click();
  const std::string listing = form.Memo1->text().toStdString();
  const fit::MeasuredCurve curve = fit::parseCurve(listing, "listing.txt", {});
  for (int k = 0; k < count; ++k) {
    QFile file(folder.filePath(QStringLiteral("curve%1.txt").arg(k)));
    if (!file.open(QIODevice::WriteOnly)) return "cannot write a curve";
    file.write(k == 0 ? QByteArray::fromStdString(listing) : scaledCurveText(curve, 1 + 0.02 * k));
    file.close();
    if (k == 0)
      analysis.openCurveFile(file.fileName());
    else
      analysis.addCurveFile(file.fileName());
    fitCurrentCurve(analysis);
  }
  const analysis::ChartContent& content = analysis.Chart->content();
  if (int(content.measured.size()) != count) return "not every curve is shown";
  for (const analysis::MeasuredSeries& series : content.measured)
    if (series.residuals.empty()) return "a curve without its fit's residuals";
  return {};
}

/// One key typed into `box`, then the event loop until `chart` has been painted again: the
/// passes it took, or −1 when no repaint came within a minute (a bound against hanging, also
/// under valgrind). A function of its own, so that
/// callgrind can count the instructions of the keystrokes alone:
///   valgrind --tool=callgrind --toggle-collect='*typeAndWaitForRepaint*' build/bench/…
[[gnu::noinline]] int typeAndWaitForRepaint(QLineEdit* box, Qt::Key key,
                                            const PaintCounter& chart) {
  const int painted = chart.paints;
  QTest::keyClick(box, key);
  QElapsedTimer guard;
  guard.start();
  int passes = 0;
  while (chart.paints == painted) {
    QCoreApplication::processEvents();
    ++passes;
    if (guard.elapsed() > 60000) return -1;
  }
  return passes;
}

struct ThreadSwitches {
  long waits = 0, preempted = 0;
};

ThreadSwitches threadSwitches() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return {usage.ru_nvcsw, usage.ru_nivcsw};
}

void BM_KeystrokeToRepaintedWindows(benchmark::State& state, const QStringList& inputs,
                                    int measuredCurves) {
  app::TForm1 form;
  form.show();
  for (int k = 0; k < 7; ++k) form.edit(k + 1)->setText(inputs[k]);
  form.Analysis1->trigger();
  app::TAnalysisForm& analysis = *form.AnalysisForm1;
  QTemporaryDir folder;
  if (measuredCurves > 0) {
    if (const std::string why = openFittedCurves(form, analysis, measuredCurves, folder);
        !why.empty())
      state.SkipWithError(why.c_str());
  }
  if (!QTest::qWaitForWindowExposed(&analysis)) state.SkipWithError("window not shown");
  QCoreApplication::processEvents();  // nothing left over from opening and fitting
  PaintCounter chartPaints(analysis.Chart);
  QLineEdit* rs = form.Edit3;
  rs->setFocus();
  rs->end(false);
  bool append = true;
  long passes = 0;
  const ThreadSwitches before = threadSwitches();
  for (auto _ : state) {
    // Rs "10" <-> "101" (or "0.3" <-> "0.31"): a new cell at every keystroke.
    const int passed =
        typeAndWaitForRepaint(rs, append ? Qt::Key_1 : Qt::Key_Backspace, chartPaints);
    if (passed < 0) {
      state.SkipWithError("the chart was not repainted");
      break;
    }
    passes += passed;
    append = !append;
  }
  const ThreadSwitches after = threadSwitches();
  const double keys = double(state.iterations());
  state.counters["event_loop_passes"] = double(passes) / keys;
  state.counters["waits"] = double(after.waits - before.waits) / keys;
  state.counters["preempted"] = double(after.preempted - before.preempted) / keys;
  if (!analysis.StatusBar->currentMessage().isEmpty())
    state.SkipWithError(analysis.StatusBar->currentMessage().toStdString().c_str());
}

const QStringList defaultCell = {"0.5", "0.01", "10", "50000", "1e-13", "1", "300"};
const QStringList module72 = {"243", "0.035", "0.3", "300", "1e-12", "72", "300"};

BENCHMARK_CAPTURE(BM_KeystrokeToRepaintedWindows, default_cell, defaultCell, 0)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_KeystrokeToRepaintedWindows, module_72_cells, module72, 0)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_KeystrokeToRepaintedWindows, default_cell_with_fit_and_850_points, defaultCell,
                  1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_KeystrokeToRepaintedWindows, default_cell_with_residuals_and_3_curves,
                  defaultCell, 3)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) { return runQtBenchmarks(argc, argv); }

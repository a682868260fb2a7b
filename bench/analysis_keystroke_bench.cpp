// From a character typed into the Rs box to the repainted analysis chart (offscreen platform):
// the conversion, the exact figures, two curves of 400 points, the table and the whole chart
// painted, for the default cell and for a 72-cell module; with a fit, its residual plot, and
// three measured curves of 850 points each with their residuals. The target is one frame,
// 16 ms; frame_share reports the median's share of it.
// Run: build/bench/solariv_analysis_bench
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QtTest>

#include "analysis/chart_content.h"
#include "app/analysis_window/analysis_form.h"
#include "app/main_window/form1.h"
#include "fit/cell_fit.h"
#include "model/single_diode.h"
#include "qt_benchmark_main.h"

namespace {

/// `curve` with its currents scaled by `factor`: another measurement of a like cell.
fit::MeasuredCurve scaledCurve(fit::MeasuredCurve curve, double factor) {
  for (double& current : curve.currents) current *= factor;
  return curve;
}

/// `measuredCurves` curves on the chart: the loaded one, and beside it (where more are asked)
/// scaled copies, each with its residuals against the fit computed at every keystroke, as the
/// window does for its own.
void BM_KeystrokeToRepaintedChart(benchmark::State& state, const QStringList& inputs, bool withFit,
                                  int measuredCurves = 1) {
  app::TForm1 form;
  form.show();
  for (int k = 0; k < 7; ++k) form.edit(k + 1)->setText(inputs[k]);
  form.Analysis1->trigger();
  app::TAnalysisForm& analysis = *form.AnalysisForm1;
  if (withFit) {
    // The measured points and a fitted curve on the chart too: the default run's listing.
    form.Button1->click();
    QTemporaryDir folder;
    QFile file(folder.filePath("listing.txt"));
    if (!file.open(QIODevice::WriteOnly)) state.SkipWithError("cannot write the listing");
    file.write(form.Memo1->text().toLocal8Bit());
    file.close();
    analysis.openCurveFile(file.fileName());
    analysis.FitButton->click();
    while (analysis.fitRunner().busy()) QCoreApplication::processEvents();
    if (analysis.Chart->content().measured.empty() ||
        analysis.Chart->content().measured[0].residuals.empty())
      state.SkipWithError("no fit, no residuals");
  }
  std::vector<fit::MeasuredCurve> others;
  std::optional<model::SingleDiode> fitted;
  if (measuredCurves > 1) {
    const fit::MeasuredCurve loaded =
        fit::parseCurve(form.Memo1->text().toStdString(), "listing.txt", {});
    fitted.emplace(fit::fitCurves({loaded}, 0.5, 300).cell);
    for (int k = 1; k < measuredCurves; ++k) others.push_back(scaledCurve(loaded, 1 + 0.02 * k));
  }
  if (!QTest::qWaitForWindowExposed(&analysis)) state.SkipWithError("window not shown");
  QLineEdit* rs = form.Edit3;
  rs->setFocus();
  rs->end(false);
  bool append = true;
  for (auto _ : state) {
    // Rs "10" <-> "101" (or "0.3" <-> "0.31"): a new cell at every keystroke.
    QTest::keyClick(rs, append ? Qt::Key_1 : Qt::Key_Backspace);
    if (!others.empty()) {
      analysis::ChartContent content = analysis.Chart->content();
      for (std::size_t k = 0; k < others.size(); ++k)
        content.measured.push_back(analysis::measuredSeries(
            others[k], &*fitted, analysis::measuredSeriesColour(k + 1), "other.txt"));
      analysis.Chart->setContent(std::move(content));
    }
    analysis.Chart->repaint();
    append = !append;
  }
  if (!analysis.StatusBar->currentMessage().isEmpty())
    state.SkipWithError(analysis.StatusBar->currentMessage().toStdString().c_str());
}

const QStringList defaultCell = {"0.5", "0.01", "10", "50000", "1e-13", "1", "300"};
const QStringList module72 = {"243", "0.035", "0.3", "300", "1e-12", "72", "300"};

BENCHMARK_CAPTURE(BM_KeystrokeToRepaintedChart, default_cell, defaultCell, false)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_KeystrokeToRepaintedChart, module_72_cells, module72, false)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_KeystrokeToRepaintedChart, default_cell_with_fit_and_850_points, defaultCell,
                  true)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_KeystrokeToRepaintedChart, default_cell_with_residuals_and_3_curves,
                  defaultCell, true, 3)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) { return runQtBenchmarks(argc, argv); }

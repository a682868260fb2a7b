// The analysis window's chart views on the offscreen platform: the log axis, the residual
// plot, the display units and convention, the confidence band and the image options.
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "app/analysis_window/analysis_form.h"
#include "app/analysis_window/image_options_dialog.h"
#include "app/main_window/form1.h"
#include "app/shared/application_setup.h"
#include "app/shared/exception_display.h"
#include "app/shared/file_writing.h"
#include "calc/errors.h"
#include "model/single_diode.h"
#include "support/analysis_windows.h"
#include "support/next_modal.h"

using app::TAnalysisForm;
using app::TForm1;

namespace {

const model::CellParameters litCell{0.5, 0.01, 10, 5e4, 1e-13, 1, 300};
const model::CellParameters darkCell{0.5, 0, 10, 5e4, 1e-13, 1, 300};
const model::CellParameters module60{243, 0.035, 0.3, 300, 1e-12, 60, 300};

/// `count` points of `cell`'s exact curve from 0 to `high` volts, as "V I[mA]" lines.
QByteArray curveText(const model::CellParameters& cell, double high, int count) {
  const model::SingleDiode diode(cell);
  QByteArray text;
  for (int k = 0; k < count; ++k) {
    const double V = high * k / (count - 1);
    text += QByteArray::number(V, 'g', 17) + ' ' +
            QByteArray::number(diode.current(V) * 1000, 'g', 17) + '\n';
  }
  return text;
}

/// The whole decades around the magnitudes of curveText(cell, 0.7, 40)'s currents [mA] but 0.
std::pair<double, double> decadesAround(const model::CellParameters& cell) {
  const model::SingleDiode diode(cell);
  double smallest = HUGE_VAL, largest = 0;
  for (int k = 0; k < 40; ++k) {
    const double I = std::fabs(diode.current(0.7 * k / 39) * 1000);
    if (I > 0) smallest = std::min(smallest, I);
    largest = std::max(largest, I);
  }
  return {std::floor(std::log10(smallest)), std::ceil(std::log10(largest))};
}

}  // namespace

class AnalysisChartTest : public QObject {
  Q_OBJECT

  testing_support::AnalysisWindows windows_;
  QTemporaryDir folder_;

  TForm1& form() { return windows_.form(); }
  TAnalysisForm& analysis() { return windows_.analysis(); }
  const app::AnalysisChartLayout& layout() {
    analysis().Chart->repaint();
    return analysis().Chart->lastLayout();
  }

  /// Loads `cell`'s curve from a file of its own; the inputs hold the same cell.
  void openCurveOf(const model::CellParameters& cell, double high, const QString& name) {
    const double values[7] = {cell.S, cell.Jph, cell.Rs, cell.Rsh, cell.Jo, cell.n, cell.T};
    for (int k = 0; k < 7; ++k) form().edit(k + 1)->setText(QString::number(values[k], 'g', 17));
    const QString path = folder_.filePath(name);
    app::writeWholeFile(path, curveText(cell, high, 40));
    analysis().openCurveFile(path);
  }

  void fitAndWait() {
    analysis().FitButton->click();
    QTRY_VERIFY_WITH_TIMEOUT(!analysis().fitRunner().busy(), stateTimeoutMs);
    QVERIFY(analysis().ApplyButton->isEnabled());  // a fit delivered
  }

 private slots:
  void initTestCase() {
    app::setUpApplication(*qApp);
    app::setExceptionPresenter([](const QString&, const QString& message) {
      qWarning("unexpected message: %s", qPrintable(message));
    });
  }

  void init() { QVERIFY(windows_.open()); }

  void cleanup() { windows_.close(); }

  void aDarkCurveOpensOnDecades_data() {
    QTest::addColumn<bool>("dark");
    QTest::addRow("dark curve") << true;
    QTest::addRow("lit curve") << false;
  }

  void aDarkCurveOpensOnDecades() {
    QFETCH(bool, dark);
    openCurveOf(dark ? darkCell : litCell, 0.7, "curve.txt");
    QCOMPARE(analysis().LogCurrentBox->isChecked(), dark);
    const chart::PlotMapping plot = layout().plot;
    if (dark) {
      QCOMPARE(plot.y.step, 1.0);
      QCOMPARE(std::pair(plot.y.lo, plot.y.hi), decadesAround(darkCell));
      // The point at 0 V has I = 0, which no decade holds.
      QVERIFY(app::analysisLegendTexts(analysis().Chart->content(), analysis().Chart->view())
                  .join('|')
                  .contains("I = 0 の 1 点"));
    } else {
      QVERIFY(plot.y.lo < -5 && plot.y.hi >= 0);  // mA, linear
    }
    // The user's choice either way.
    analysis().LogCurrentBox->click();
    QCOMPARE(analysis().Chart->view().logCurrent, !dark);
    const chart::PlotMapping other = layout().plot;
    if (dark)  // linear: from 0 to the last point's current [mA]
      QVERIFY(other.y.lo == 0 && other.y.hi >= model::SingleDiode(darkCell).current(0.7) * 1000);
    else
      QCOMPARE(std::pair(other.y.lo, other.y.hi), decadesAround(litCell));
  }

  void residualsShareTheVoltageAxisUnderTheChart() {
    openCurveOf(litCell, 0.65, "lit.txt");
    QVERIFY(!layout().residuals);  // no fit yet
    fitAndWait();
    const app::AnalysisChartLayout& shown = layout();
    QVERIFY(shown.residuals);
    const chart::PlotMapping &plot = shown.plot, &residuals = *shown.residuals;
    QCOMPARE(residuals.left, plot.left);
    QCOMPARE(residuals.width, plot.width);
    QCOMPARE(residuals.x.lo, plot.x.lo);
    QCOMPARE(residuals.x.hi, plot.x.hi);
    QVERIFY(residuals.top > plot.top + plot.height);
    // An exact curve fitted: its residuals are far below its currents, on an axis of their own.
    QVERIFY(residuals.y.hi - residuals.y.lo < 1e-3 * (plot.y.hi - plot.y.lo));
    // On decades too, and hidden on request.
    analysis().LogCurrentBox->click();
    QVERIFY(layout().residuals);
    analysis().ShowResidualsBox->click();
    QVERIFY(!layout().residuals);
  }

  void modulesReadInAmperesAndTheGeneratorViewTurnsTheSign() {
    openCurveOf(module60, 36, "module.txt");
    QCOMPARE(QString::fromUtf8(layout().units.currentUnit), QStringLiteral("A"));
    QVERIFY(layout().plot.y.lo > -12 && layout().plot.y.lo < -8.5);  // Isc −8.5 A
    QVERIFY(layout().plot.y.hi < 2);
    analysis().GeneratorBox->click();
    QVERIFY(layout().plot.y.hi > 8.5 && layout().plot.y.hi < 12);
    QVERIFY(layout().plot.y.lo > -2);
    // The model's convention stays inside: the content is unchanged.
    QVERIFY(analysis().Chart->content().measured.at(0).points.front().I < -8);
    // The fit panel's RMSE in the same unit.
    fitAndWait();
    const auto rmseRow = [this] {
      auto* form = static_cast<QFormLayout*>(analysis().FitPanel->layout());
      return static_cast<QLabel*>(form->labelForField(analysis().FitPanel->Rmse))->text();
    };
    QCOMPARE(rmseRow(), QString("RMSE [A]:"));
    const double amperes = analysis().FitPanel->Rmse->text().toDouble();
    analysis().DisplayUnitBox->setCurrentIndex(1);  // mA・mW
    QCOMPARE(QString::fromUtf8(layout().units.currentUnit), QStringLiteral("mA"));
    QVERIFY(layout().plot.y.hi > 8500);
    QCOMPARE(rmseRow(), QString("RMSE [mA]:"));
    QVERIFY(amperes > 0);
    QVERIFY(std::fabs(analysis().FitPanel->Rmse->text().toDouble() / amperes - 1000) < 1);
    // A cell reads in mA by itself.
    analysis().DisplayUnitBox->setCurrentIndex(0);
    openCurveOf(litCell, 0.65, "cell.txt");
    QCOMPARE(QString::fromUtf8(layout().units.currentUnit), QStringLiteral("mA"));
  }

  void theBandSurroundsTheFittedCurve() {
    // Points with noise, so that the fit has errors to show.
    const model::SingleDiode diode(litCell);
    QByteArray text;
    for (int k = 0; k < 40; ++k) {
      const double V = 0.65 * k / 39;
      text += QByteArray::number(V) + ' ' +
              QByteArray::number(diode.current(V) * 1000 + (k % 2 ? 0.02 : -0.02), 'g', 17) + '\n';
    }
    const QString path = folder_.filePath("noisy.txt");
    app::writeWholeFile(path, text);
    analysis().openCurveFile(path);
    fitAndWait();
    QVERIFY(analysis().Chart->content().fittedBand.empty());  // off by default
    analysis().ShowBandBox->click();
    const analysis::ChartContent& content = analysis().Chart->content();
    QVERIFY(!content.fittedBand.empty());
    double widest = 0;
    for (const analysis::BandPoint& point : content.fittedBand) {
      QVERIFY(point.low <= point.high);
      widest = std::max(widest, point.high - point.low);
    }
    // A few µA wide, as the ±20 µA noise on 40 points allows; not zero, not the whole chart.
    QVERIFY2(widest > 1e-7 && widest < 2e-4, qPrintable(QString::number(widest)));
    QVERIFY(app::analysisLegendTexts(content, analysis().Chart->view())
                .contains("フィットの 95 % 信頼帯"));
  }

  void imagesTakeTheirSizeResolutionAndLegend() {
    openCurveOf(litCell, 0.65, "lit.txt");
    // 画像の設定: 1200 × 900 pixels at 192 dpi, the measured curve's legend renamed.
    bool answered = false;
    onNextModal([&answered](QWidget* modal) {
      auto* dialog = dynamic_cast<app::TImageOptionsDialog*>(modal);
      if (!dialog) return;
      dialog->WidthBox->setValue(1200);
      dialog->HeightBox->setValue(900);
      dialog->DpiBox->setValue(192);
      for (QLineEdit* box : dialog->LegendBoxes)
        if (box->text() == "実測 lit.txt") box->setText("測定 1");
      answered = true;
      dialog->accept();
    });
    analysis().ImageOptionsButton->click();
    QVERIFY(answered);
    const QString png = folder_.filePath("chart.png"), svg = folder_.filePath("chart.svg");
    analysis().saveChartImage(png);
    const QImage image(png);
    QCOMPARE(image.size(), QSize(1200, 900));
    QCOMPARE(image.dotsPerMeterX(), int(std::lround(192 / 0.0254)));
    analysis().saveChartImage(svg);
    QFile file(svg);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    QVERIFY(text.contains(">測定 1<"));
    QVERIFY(!text.contains(">実測 lit.txt<"));
    QVERIFY(text.contains(">最大電力点<"));  // the texts not edited stay
    // The edit opens again as it was left; cancelling keeps it.
    onNextModal([](QWidget* modal) {
      auto* dialog = dynamic_cast<app::TImageOptionsDialog*>(modal);
      if (!dialog) return;
      dialog->WidthBox->setValue(300);
      dialog->reject();
    });
    analysis().ImageOptionsButton->click();
    QCOMPARE(analysis().imageOptions().pixels, QSize(1200, 900));
    QCOMPARE(analysis().imageOptions().legend.value("実測 lit.txt"), QString("測定 1"));
    // A size no one means: refused, nothing written.
    const QString huge = folder_.filePath("huge.png");
    QVERIFY_THROWS_EXCEPTION(calc::Error,
                             analysis().Chart->saveImage(huge, {QSize(30000, 10), 96, {}}));
    QVERIFY(!QFile::exists(huge));
  }
};

QTEST_MAIN(AnalysisChartTest)
#include "analysis_chart_test.moc"

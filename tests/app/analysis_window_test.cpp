// The analysis window on the offscreen platform, opened from the main window's menu and driven
// as a user drives it.
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <atomic>
#include <map>
#include <memory>
#include <sstream>
#include <thread>

#include "analysis/value_text.h"
#include "app/analysis_window/analysis_form.h"
#include "app/analysis_window/number_display.h"
#include "app/analysis_window/table_text.h"
#include "app/analysis_window/window_placement.h"
#include "app/analysis_window/wrapping_row_layout.h"
#include "app/main_window/form1.h"
#include "app/shared/application_setup.h"
#include "app/shared/exception_display.h"
#include "app/shared/file_writing.h"
#include "calc/number_text.h"
#include "cli/translate_command.h"
#include "fit/cell_fit.h"
#include "fit/fit_error.h"
#include "model/figures.h"
#include "model/single_diode.h"
#include "support/analysis_windows.h"
#include "support/file_dialog_answer.h"

using app::TAnalysisForm;
using app::TConditionsPanel;
using app::TForm1;

namespace {

enum Row { Voc, Isc, Pmax, Vmax, Imax, FF, Eta, Roc, Rsc };
enum Column { scan, exact, scanError, fitted, measured, stc };

/// Answers the next modal file dialog with `path` and Enter.
void answerFileDialog(const QString& path, NameEntry entry = NameEntry::Put) {
  answerNextFileDialog(path, entry);
}

/// The share of the chart's plot, from its left to its right edge, over which the red curve
/// runs (pixels of the curve's red, or nearly: the line is drawn smooth).
double redShareOfThePlot(app::TAnalysisChart& chart) {
  const QImage image = chart.grab().toImage();
  const chart::PlotMapping& plot = chart.lastPlot();
  const auto red = [](QColor c) { return c.red() > 200 && c.green() < 90 && c.blue() < 90; };
  int first = image.width(), last = -1;
  for (int x = 0; x < image.width(); ++x) {
    for (int y = 0; y < image.height(); ++y) {
      if (red(image.pixelColor(x, y))) {
        first = std::min(first, x);
        last = std::max(last, x);
        break;
      }
    }
  }
  return last < first ? 0 : (last - first) / plot.width;
}

}  // namespace

class AnalysisWindowTest : public QObject {
  Q_OBJECT

  std::vector<QString> shown_;  ///< messages of the error display
  testing_support::AnalysisWindows windows_;
  QTemporaryDir folder_;

  TForm1& form() { return windows_.form(); }
  TAnalysisForm& analysis() { return windows_.analysis(); }
  QString cell(int row, int column) { return analysis().FiguresTable->item(row, column)->text(); }
  double number(const QString& text) {
    return calc::parseNumber(text.toStdString(), QLocale().decimalPoint().toStdString());
  }

  /// The default run's listing, saved as Save As saves it.
  QString savedListing() {
    form().Button1->click();
    // The scan column follows once the event loop is back.
    if (!QTest::qWaitFor([this] { return cell(Voc, scan) == form().Edit8->text(); },
                         stateTimeoutMs))
      qWarning("the scan column did not follow START");
    QString path = folder_.filePath("listing.txt");
    app::writeWholeFile(path, form().Memo1->text().toLocal8Bit());
    return path;
  }

  QString writeFile(const QString& name, const QByteArray& bytes) {
    QString path = folder_.filePath(name);
    app::writeWholeFile(path, bytes);
    return path;
  }

  /// A curve file of a lit cell (S = 1 cm², 318.15 K) measured at 800 W/m² and 45 °C, its
  /// currents in mA, with `header` before the points.
  QString conditionsFile(const QString& name, const QByteArray& header) {
    const model::CellParameters cell{1, 0.02, 5, 3e4, 1e-12, 1.3, 318.15};
    const model::SingleDiode diode(cell);
    const double Voc = *model::exactFigures(cell).Voc;
    QByteArray text = header;
    for (const model::CurvePoint& p : model::sampleCurve(diode, {0, Voc}, 30))
      text += QByteArray::fromStdString(calc::formatShortest(p.V) + " " +
                                        calc::formatShortest(p.I * 1000) + "\n");
    return writeFile(name, text);
  }

  /// Fits the loaded curve and waits for the outcome.
  void fitAndWait() {
    analysis().FitButton->click();
    QTRY_VERIFY_WITH_TIMEOUT(!analysis().fitRunner().busy(), stateTimeoutMs);
  }

  /// A fit that waits until `release` is set or it is asked to stop (then it sets `release`),
  /// and then fits as the window does.
  void useHeldFit(const std::shared_ptr<std::atomic<bool>>& release) {
    analysis().replaceFitRunner(std::make_unique<app::FitRunner>(
        [release](const app::FitRunner::Request& request, const std::stop_token& stop) {
          while (!*release && !stop.stop_requested())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
          *release = true;
          return fit::fitCurves(request.curves, request.S, request.T);
        }));
  }

  /// Everything the window shows of a curve and its fit, to see that it did not change.
  QStringList shownState() {
    QStringList texts;
    for (int r = 0; r < 9; ++r)
      for (int c = 0; c < 4; ++c) texts << cell(r, c);
    for (QLabel* label : analysis().FitPanel->findChildren<QLabel*>()) texts << label->text();
    texts << QString::number(analysis().Chart->content().measured.size())
          << QString::number(analysis().Chart->content().fitted.size());
    return texts;
  }

  /// The STC column holds solariv-translate's STC figures of the call's file and law (in W, V,
  /// A), as the column shows them.
  void stcColumnIsTheCommands(const std::vector<std::string>& arguments) {
    std::ostringstream out, err;
    QCOMPARE(cli::runTranslateCommand(arguments, out, err), 0);
    std::map<QString, double> command;
    for (const QString& line : QString::fromStdString(out.str()).split('\n')) {
      const QStringList words = line.split(' ');
      if (words.size() >= 4 && words[0] == "#" && words[2] == "=")
        command[words[1]] = number(words[3]);
    }
    const struct {
      Row row;
      const char* name;
      double toShownUnit;
    } rows[] = {{Pmax, "Pmax", 1000}, {Voc, "Voc", 1},      {Isc, "Isc", 1000},
                {Vmax, "Vmax", 1},    {Imax, "Imax", 1000}, {FF, "FF", 1}};
    for (const auto& r : rows) {
      QVERIFY2(command.count(r.name), r.name);
      QCOMPARE(cell(r.row, stc), app::significant(command[r.name] * r.toShownUnit));
    }
  }

 private slots:
  void initTestCase() {
    app::setUpApplication(*qApp);
    app::setExceptionPresenter(
        [this](const QString&, const QString& message) { shown_.push_back(message); });
  }

  void init() {
    shown_.clear();
    QVERIFY(windows_.open());
  }

  void cleanup() {
    windows_.close();
    QLocale::setDefault(QLocale::c());  // also after a failed case in another locale
  }

  void menuBetweenFileAndHelp() {
    const QList<QAction*> menus = form().MainMenu1->actions();
    QCOMPARE(menus.size(), 3);
    QCOMPARE(menus[0]->text(), QString("ファイル(&F)"));
    QCOMPARE(menus[1]->text(), QString("ツール(&T)"));
    QCOMPARE(menus[2]->text(), QString("ヘルプ(&H)"));
    QCOMPARE(form().Tools1->actions().size(), 1);
    QCOMPARE(form().Analysis1->text(), QString("解析(&A)..."));
  }

  void oneWindowShownOrBroughtBack() {
    QCOMPARE(analysis().windowTitle(), QString("I-V 解析"));
    QVERIFY(!analysis().isModal());
    TAnalysisForm* first = &analysis();
    analysis().move(40, 30);
    analysis().resize(900, 600);
    const QRect placed = analysis().geometry();
    analysis().CloseButton->click();
    QVERIFY(!analysis().isVisible());
    form().Analysis1->trigger();
    QCOMPARE(&analysis(), first);
    QVERIFY(analysis().isVisible());
    QCOMPARE(analysis().geometry(), placed);
    // The main window stays usable: START runs and the scan column follows it.
    form().Button1->click();
    QTRY_COMPARE_WITH_TIMEOUT(cell(Voc, scan), form().Edit8->text(), stateTimeoutMs);
    QVERIFY(!form().Edit8->text().isEmpty());
  }

  void typingRecomputesTheExactColumnAtOnce() {
    QCOMPARE(cell(Rsc, exact), QString("50010.0"));
    const auto before = analysis().Chart->content().exact;
    form().Edit3->setFocus();
    form().Edit3->end(false);
    QTest::keyClick(form().Edit3, Qt::Key_Backspace);  // Rs 10 -> 1
    QCOMPARE(cell(Rsc, exact), QString("50001.0"));
    QTest::keyClick(form().Edit3, Qt::Key_1);  // Rs 1 -> 11
    QCOMPARE(form().Edit3->text(), QString("11"));
    QCOMPARE(cell(Rsc, exact), QString("50011.0"));
    QVERIFY(analysis().Chart->content().exact[100].I != before[100].I);
    // A text that does not convert leaves the last curve and says why, below, not in a box.
    QTest::keyClick(form().Edit3, Qt::Key_X);
    QCOMPARE(cell(Rsc, exact), QString("50011.0"));
    QCOMPARE(analysis().StatusBar->currentMessage(),
             QString("Rs: '11x' は浮動小数点数ではありません."));
    QTest::keyClick(form().Edit3, Qt::Key_Backspace);
    QCOMPARE(analysis().StatusBar->currentMessage(), QString());
    // Outside the model's domain: the same.
    form().Edit4->setText("-1");
    QVERIFY(analysis().StatusBar->currentMessage().startsWith("Rsh "));
    // A cell of the domain whose figures are beyond a double (Rs = Rsh = 1e308): the same,
    // and the last cell stays whole behind the table and the chart.
    form().Edit4->setText("1e308");
    QCOMPARE(analysis().StatusBar->currentMessage(), QString());
    const QString lastRsc = cell(Rsc, exact);
    form().Edit3->setText("1e308");
    QVERIFY(!analysis().StatusBar->currentMessage().isEmpty());
    QCOMPARE(cell(Rsc, exact), lastRsc);
    QVERIFY(!analysis().Chart->content().exact.empty());
    const QString csv = folder_.filePath("kept.csv");
    analysis().saveCurves(csv);
    QFile saved(csv);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    saved.readLine();
    QVERIFY(!saved.readLine().split(',').at(1).isEmpty());  // the last cell's current
    QVERIFY(shown_.empty());
  }

  void scanColumnWithItsError() {
    form().Button1->click();
    QTRY_COMPARE_WITH_TIMEOUT(cell(Roc, scan), form().Edit15->text(), stateTimeoutMs);
    for (int r = 0; r < 9; ++r) QCOMPARE(cell(r, scan), form().edit(8 + r)->text());
    // The grid's chord slope near open circuit against the true dV/dI: 12.864 Ω against
    // 15.185 Ω, 15 % low; its Voc to the millivolt.
    QCOMPARE(cell(Roc, scanError), QString("-15 %"));
    QCOMPARE(cell(Voc, scanError), QString("-0.15 %"));
    // Once an input changes, the scan is of another cell: no error.
    form().Edit3->setText("11");
    QCOMPARE(cell(Roc, scanError), QString());
    form().Edit3->setText("10");
    QCOMPARE(cell(Roc, scanError), QString("-15 %"));
    form().Button2->click();  // CLEAR
    QTRY_COMPARE_WITH_TIMEOUT(cell(Voc, scan), QString(), stateTimeoutMs);
    QCOMPARE(cell(Voc, scanError), QString());
  }

  void savedListingFitsBackAndApplies() {
    analysis().openCurveFile(savedListing());
    QCOMPARE(analysis().FitPanel->PointsUsed->text(), QString("850"));
    QCOMPARE(analysis().FitPanel->LinesSkipped->text(), QString("0"));
    QVERIFY(analysis().FitPanel->SignFound->text().startsWith("load"));
    QVERIFY(!analysis().ApplyButton->isEnabled());
    fitAndWait();
    QVERIFY(shown_.empty());
    QVERIFY(analysis().ApplyButton->isEnabled());
    QVERIFY(!cell(Voc, fitted).isEmpty());
    QVERIFY(!analysis().Chart->content().fitted.empty());
    analysis().ApplyButton->click();
    // The listing's currents lie within 5e-8 A of the model's: the grid's quantisation sets
    // how close the defaults come back.
    QCOMPARE(form().Edit1->text(), QString("0.5"));
    QCOMPARE(form().Edit7->text(), QString("300"));
    const double Jph = number(form().Edit2->text()), Rs = number(form().Edit3->text()),
                 Rsh = number(form().Edit4->text()), Jo = number(form().Edit5->text()),
                 n = number(form().Edit6->text());
    QVERIFY(std::fabs(Jph - 0.01) < 1e-8);
    QVERIFY(std::fabs(Rs - 10) < 1e-3);
    QVERIFY(std::fabs(Rsh - 50000) < 50);
    QVERIFY(std::fabs(Jo - 1e-13) < 1e-16);
    QVERIFY(std::fabs(n - 1) < 1e-4);
    // The texts read back to the fitted doubles: the exact column is now the fit's.
    for (int r = 0; r < 9; ++r) QCOMPARE(cell(r, exact), cell(r, fitted));
  }

  void applyInACommaLocale() {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QVERIFY(windows_.open());  // the main window's defaults with decimal commas
    analysis().openCurveFile(savedListing());
    fitAndWait();
    analysis().ApplyButton->click();
    QVERIFY(form().Edit2->text().contains(','));
    QCOMPARE(analysis().StatusBar->currentMessage(), QString());
    QVERIFY(std::fabs(number(form().Edit2->text()) - 0.01) < 1e-8);
  }

  void badFilesShowTheirMessageAndChangeNothing() {
    analysis().openCurveFile(savedListing());
    fitAndWait();
    const QStringList before = shownState();
    struct Case {
      QString path, message;
    };
    const QString junk = writeFile("junk.txt", "0.1 -4.9\n0.2 abc\n");
    const QString empty = writeFile("empty.txt", "# V I\n");
    const QString missing = folder_.filePath("missing.txt");
    const Case cases[] = {
        {junk, junk + ": 行 2: "},
        {empty, empty + ": "},
        {missing, missing + ": ファイルを開けません"},  // Qt's dialog offers only files that exist
        {folder_.path(), folder_.path() + ": "},
    };
    for (const Case& c : cases) {
      shown_.clear();
      app::guarded([&] { analysis().openCurveFile(c.path); });
      QCOMPARE(shown_.size(), std::size_t(1));
      QVERIFY2(shown_[0].startsWith(c.message), qPrintable(shown_[0]));
      QCOMPARE(shownState(), before);
    }
    // Through the dialog, as a user opens it.
    shown_.clear();
    answerFileDialog(junk);
    analysis().OpenButton->click();
    QCOMPARE(shown_.size(), std::size_t(1));
    QCOMPARE(shownState(), before);
  }

  void typedNameLeavesNoCompletionListBehind() {
    // With the file's name typed, the name box lists it as a completion when Enter confirms;
    // left open, that list would take the next click or key.
    const QString listing = savedListing();
    answerFileDialog(listing, NameEntry::Typed);
    analysis().OpenButton->click();
    QCOMPARE(analysis().FitPanel->PointsUsed->text(), QString("850"));
    QCOMPARE(QApplication::activePopupWidget(), nullptr);
  }

  void fitErrorsShowTheirMessageAndChangeNothing() {
    analysis().openCurveFile(savedListing());
    const QStringList before = shownState();
    analysis().replaceFitRunner(std::make_unique<app::FitRunner>(
        [](const app::FitRunner::Request&, const std::stop_token&) -> fit::FitResult {
          throw fit::FitError("listing.txt: 当てはめが収束しません");
        }));
    fitAndWait();
    QCOMPARE(shown_.size(), std::size_t(1));
    QCOMPARE(shown_[0], QString("listing.txt: 当てはめが収束しません."));
    QCOMPARE(shownState(), before);
    // S as the fit's given that does not convert: said at once.
    shown_.clear();
    form().Edit1->setText("abc");
    analysis().FitButton->click();
    QCOMPARE(shown_.size(), std::size_t(1));
    QCOMPARE(shown_[0], QString("S: 'abc' は浮動小数点数ではありません."));
  }

  void slowFitShowsBusyAndTheWindowStaysResponsive() {
    analysis().openCurveFile(savedListing());
    const auto release = std::make_shared<std::atomic<bool>>(false);
    useHeldFit(release);
    analysis().FitButton->click();
    QVERIFY(!analysis().BusyBar->isVisible());  // a short fit shows nothing
    QTRY_VERIFY_WITH_TIMEOUT(analysis().BusyBar->isVisible(), stateTimeoutMs);
    QCOMPARE(analysis().StatusBar->currentMessage(), QString("当てはめ中…"));
    QVERIFY(analysis().CancelFitButton->isVisible());
    // The window answers meanwhile.
    form().Edit3->setText("1");
    QCOMPARE(cell(Rsc, exact), QString("50001.0"));
    *release = true;
    QTRY_VERIFY_WITH_TIMEOUT(!analysis().BusyBar->isVisible(), stateTimeoutMs);
    QVERIFY(analysis().FitButton->isEnabled());
    QVERIFY(!cell(Voc, fitted).isEmpty());
    QCOMPARE(analysis().StatusBar->currentMessage(), QString());

    // A curve opened while a fit runs: the fit, of the curve before, is dropped at once.
    *release = false;
    analysis().FitButton->click();
    QTRY_VERIFY_WITH_TIMEOUT(analysis().BusyBar->isVisible(), stateTimeoutMs);
    analysis().openCurveFile(writeFile("other.txt", "0 -5\n0.2 -4.9\n0.4 -4.5\n0.5 -3\n0.6 0\n"));
    QCOMPARE(analysis().FitPanel->PointsUsed->text(), QString("5"));
    QVERIFY(!analysis().BusyBar->isVisible());
    QVERIFY(!analysis().fitRunner().busy());
    QCOMPARE(cell(Voc, fitted), QString());
    QVERIFY(!analysis().ApplyButton->isEnabled());
    QVERIFY(analysis().FitButton->isEnabled());
  }

  void fitPressedDuringAFitFitsTheNewestCurve() {
    // Another file opened while a fit runs, and 当てはめ pressed at once, before the window
    // shows that it is busy: that press fits the new curve.
    analysis().openCurveFile(savedListing());
    const auto release = std::make_shared<std::atomic<bool>>(false);
    useHeldFit(release);
    analysis().FitButton->click();
    const QString other = writeFile("other.txt", "0 -5\n0.2 -4.9\n0.4 -4.5\n0.5 -3\n0.6 0\n");
    analysis().openCurveFile(other);
    QVERIFY(!analysis().BusyBar->isVisible());
    QVERIFY(analysis().FitButton->isEnabled());
    analysis().FitButton->click();
    QVERIFY(analysis().fitRunner().busy());
    *release = true;
    QTRY_VERIFY_WITH_TIMEOUT(!analysis().fitRunner().busy(), stateTimeoutMs);
    QVERIFY(shown_.empty());
    QVERIFY(!cell(Voc, fitted).isEmpty());
    QCOMPARE(analysis().FitPanel->PointsUsed->text(), QString("5"));
    QVERIFY(analysis().ApplyButton->isEnabled());
  }

  void aRunningFitCanBeCancelled() {
    analysis().openCurveFile(savedListing());
    const auto release = std::make_shared<std::atomic<bool>>(false);
    useHeldFit(release);
    analysis().FitButton->click();
    QTRY_VERIFY_WITH_TIMEOUT(analysis().CancelFitButton->isVisible(), stateTimeoutMs);
    analysis().CancelFitButton->click();
    QVERIFY(!analysis().BusyBar->isVisible());
    QVERIFY(!analysis().CancelFitButton->isVisible());
    QVERIFY(!analysis().fitRunner().busy());
    QCOMPARE(analysis().StatusBar->currentMessage(), QString("当てはめを中止しました"));
    // The held fit heeds its stop token and ends; nothing of it arrives.
    QVERIFY(QTest::qWaitFor([&] { return release->load(); }, stateTimeoutMs));
    QCoreApplication::processEvents();
    QCOMPARE(cell(Voc, fitted), QString());
    QVERIFY(shown_.empty());
  }

  void anotherCurveDropsTheFitOfTheLast() {
    analysis().openCurveFile(savedListing());
    fitAndWait();
    QVERIFY(!cell(Voc, fitted).isEmpty());
    // The same points in A read as a thousandth of the current: a new curve, no fit yet.
    analysis().UnitBox->setCurrentIndex(1);
    QCOMPARE(cell(Voc, fitted), QString());
    QVERIFY(!analysis().ApplyButton->isEnabled());
    const auto& measured = analysis().Chart->content().measured.at(0).points;
    QVERIFY(std::fabs(measured.front().I) > 1);  // "-5.0029…" read as amperes
  }

  void windowFitsASmallScreen() {
    // A 1024 × 768 screen, less a title bar and a panel: the side panel scrolls rather than
    // push the window off the screen.
    const QSize least = analysis().minimumSizeHint().expandedTo(analysis().minimumSize());
    QVERIFY2(least.width() <= 1024 && least.height() <= 700,
             qPrintable(QString("%1 × %2").arg(least.width()).arg(least.height())));
  }

  void chartFillsItsAreaForAnyCellAndSize() {
    // A 72-cell module (n·Ns = 72, 243 cm², Voc 45 V) fills the chart as the default cell
    // does, and the chart follows the window's size: all the width added, and at least the
    // height (the rows of boxes under it may take fewer lines when wider).
    QVERIFY(redShareOfThePlot(*analysis().Chart) > 0.75);  // Voc 0.655 V on a 0.8 V axis
    const QStringList module = {"243", "0.035", "0.3", "300", "1e-12", "72", "300"};
    for (int k = 0; k < 7; ++k) form().edit(k + 1)->setText(module[k]);
    QCOMPARE(analysis().StatusBar->currentMessage(), QString());
    QVERIFY(redShareOfThePlot(*analysis().Chart) > 0.75);  // Voc 45 V on a 50 V axis
    const QSize before = analysis().Chart->size();
    analysis().resize(analysis().width() + 200, analysis().height() + 100);
    QTRY_COMPARE_WITH_TIMEOUT(analysis().Chart->width(), before.width() + 200, stateTimeoutMs);
    QVERIFY(analysis().Chart->height() >= before.height() + 100);
  }

  void savesTheChartAndTheCurves() {
    analysis().openCurveFile(savedListing());
    fitAndWait();
    const QString png = folder_.filePath("chart.png"), svg = folder_.filePath("chart.svg"),
                  csv = folder_.filePath("curves.csv");
    analysis().saveChartImage(png);
    QCOMPARE(QImage(png).size(), analysis().Chart->size());
    analysis().saveChartImage(svg);
    QFile svgFile(svg);
    QVERIFY(svgFile.open(QIODevice::ReadOnly));
    const QByteArray svgText = svgFile.readAll();
    QVERIFY(svgText.contains("<svg"));
    QVERIFY(svgText.contains("I-V 解析"));
    // Through the dialog, a name without a suffix gets the chosen entry's.
    answerFileDialog(folder_.filePath("typed"));
    analysis().SaveImageButton->click();
    QVERIFY(QImage(folder_.filePath("typed.png")).width() > 0);

    analysis().saveCurves(csv);
    QFile csvFile(csv);
    QVERIFY(csvFile.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = csvFile.readAll().split('\n');
    QCOMPARE(lines.size(), 203);  // header, 201 points, nothing after the last CR LF
    QCOMPARE(lines[0], QByteArray("V [V],I exact [mA],I fit [mA]\r"));
    const QList<QByteArray> first = lines[1].trimmed().split(',');
    QCOMPARE(first.size(), 3);
    QVERIFY(std::fabs(first[1].toDouble() - first[2].toDouble()) < 1e-4);  // fit ≈ inputs
    QVERIFY(shown_.empty());
    // A file that cannot be made: the program's message, as Save As gives it.
    const QString unwritable = folder_.filePath("no/such/folder.png");
    answerFileDialog(unwritable);
    analysis().SaveImageButton->click();
    QCOMPARE(shown_.size(), std::size_t(1));
    QCOMPARE(shown_[0], "ファイル " + unwritable + " を作成できません.");
  }

  void aSaveThatFailsPartWayKeepsTheFile_data() {
    QTest::addColumn<QString>("name");
    QTest::addRow("PNG image") << "chart.png";
    QTest::addRow("SVG image") << "chart.svg";
    QTest::addRow("curves") << "curves.csv";
  }

  void aSaveThatFailsPartWayKeepsTheFile() {
    QFETCH(QString, name);
    const QString path = folder_.filePath(name);
    const auto save = [&] {
      if (name.endsWith(".csv"))
        analysis().saveCurves(path);
      else
        analysis().saveChartImage(path);
    };
    save();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    file.close();
    QVERIFY(saved.size() > 100);
    form().Edit3->setText("1");  // another curve, so that the next save differs
    {
      const app::SaveFailureForTesting fullDisk(saved.size() / 2);
      QVERIFY_THROWS_EXCEPTION(app::StreamWriteError, save());
    }
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), saved);
  }

  void keyboardReachesEveryControl() {
    analysis().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&analysis()));
    const QList<QWidget*> order = {analysis().OpenButton,       analysis().RecentButton,
                                   analysis().UnitBox,          analysis().SaveImageButton,
                                   analysis().SaveCurvesButton, analysis().ImageOptionsButton,
                                   analysis().CloseButton,      analysis().FiguresTable};
    // Fit and apply are disabled with no curve, so Tab passes them over.
    analysis().OpenButton->setFocus();
    for (int k = 1; k < order.size(); ++k) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), order[k]);
    }
    // The access keys press their buttons.
    analysis().openCurveFile(savedListing());
    QTest::keyClick(&analysis(), Qt::Key_F, Qt::AltModifier);
    QTRY_VERIFY_WITH_TIMEOUT(analysis().ApplyButton->isEnabled(), stateTimeoutMs);
    QTest::keyClick(&analysis(), Qt::Key_P, Qt::AltModifier);
    QTRY_VERIFY_WITH_TIMEOUT(form().Edit2->text() != "0.01",
                             stateTimeoutMs);  // an access key clicks after a moment
    QTest::keyClick(&analysis(), Qt::Key_U, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), analysis().UnitBox);
  }

  void applyWritesTheFittedCellWithItsGivensFromTheStart() {
    form().Edit1->setText("1");  // the fit's S
    analysis().openCurveFile(savedListing());
    fitAndWait();
    QVERIFY(!analysis().FitPanel->GivensNotice->isVisible());
    QCOMPARE(analysis().FitPanel->FitArea->text(), QString("1.00000"));
    form().Edit1->setText("2");
    QVERIFY(analysis().FitPanel->GivensNotice->isVisible());
    analysis().ApplyButton->click();
    // S and T are written back too, so that the input boxes' cell is the fitted one.
    QCOMPARE(form().Edit1->text(), QString("1"));
    QVERIFY(!analysis().FitPanel->GivensNotice->isVisible());
    QCOMPARE(cell(Isc, exact), cell(Isc, fitted));
    // Each box shows the start of its text: Rsh reads "20…", not the end of its digits.
    for (int k = 1; k <= 7; ++k) QCOMPARE(form().edit(k)->cursorPosition(), 0);
  }

  void figuresTableShowsWholeNumbers() {
    form().Edit4->setText("1e7");
    const QString rsc = cell(Rsc, exact);
    QVERIFY2(rsc.contains("e+06"), qPrintable(rsc));
    QTableWidget& table = *analysis().FiguresTable;
    for (int r = 0; r < 9; ++r) {
      for (int c = 0; c < 4; ++c) {
        const QString text = cell(r, c);
        QVERIFY2(table.fontMetrics().horizontalAdvance(text) < table.columnWidth(c),
                 qPrintable(text));
        QCOMPARE(table.item(r, c)->toolTip(), text);
      }
    }
    QVERIFY(analysis().Splitter->widget(1)->isAncestorOf(analysis().FiguresTable));
  }

  void figureRowsNameTheResultBoxesUnits() {
    // Each row reads its figure and the unit of the main window's result box beside it.
    const struct {
      Row row;
      const char* label;
      QLabel* unitLabel;
    } rows[] = {
        {Voc, "Voc [V]", form().Label23},    {Isc, "Isc [mA]", form().Label24},
        {Pmax, "Pmax [mW]", form().Label25}, {Vmax, "Vmax [V]", form().Label26},
        {Imax, "Imax [mA]", form().Label27}, {FF, "FF", nullptr},
        {Eta, "η [%]", form().Label29},      {Roc, "Roc [Ω]", form().Label30},
        {Rsc, "Rsc [Ω]", form().Label31},
    };
    QTableWidget& table = *analysis().FiguresTable;
    QCOMPARE(table.rowCount(), int(std::size(rows)));
    for (const auto& r : rows) {
      const QString label = table.verticalHeaderItem(r.row)->text();
      QCOMPARE(label, QString::fromUtf8(r.label));
      if (r.unitLabel) QVERIFY2(label.endsWith(" " + r.unitLabel->text()), qPrintable(label));
    }
  }

  void theScaleFollowsTheMeasurementAndCurvesCanBeHidden() {
    // A 60-cell module in the input boxes, a cell's 0 … 0.5 V measurement loaded.
    const QStringList module = {"243", "0.035", "0.3", "300", "1e-12", "60", "300"};
    for (int k = 0; k < 7; ++k) form().edit(k + 1)->setText(module[k]);
    analysis().openCurveFile(writeFile("cell.txt", "0 -5\n0.2 -4.9\n0.4 -4.5\n0.5 -3\n"));
    analysis().Chart->repaint();
    QCOMPARE(analysis().Chart->lastPlot().x.hi, 0.5);
    QVERIFY(analysis().Chart->lastPlot().y.lo > -10);  // mA: the module's -8.5 A is off the plot
    analysis().ScaleToMeasurementBox->click();
    analysis().Chart->repaint();
    QVERIFY(analysis().Chart->lastPlot().x.hi > 35);
    QVERIFY(redShareOfThePlot(*analysis().Chart) > 0.5);
    analysis().ShowExactBox->click();
    QCOMPARE(redShareOfThePlot(*analysis().Chart), 0.0);
  }

  void scanNoticeForCellsBeyondTheGrid() {
    QVERIFY(!analysis().ScanNotice->isVisible());
    form().Edit2->setText("0.07");  // Isc -35 mA
    QVERIFY(analysis().ScanNotice->isVisible());
    QVERIFY(analysis().ScanNotice->text().contains("Isc, Rsc"));
    form().Edit2->setText("0.01");
    QVERIFY(!analysis().ScanNotice->isVisible());
  }

  void scanErrorComparesTheShownText() {
    form().Button1->click();
    QTRY_COMPARE_WITH_TIMEOUT(cell(Voc, scan), form().Edit8->text(), stateTimeoutMs);
    const double exactVoc = number(cell(Voc, exact));
    form().Edit8->setText("0.7");
    QTRY_COMPARE_WITH_TIMEOUT(cell(Voc, scan), QString("0.7"), stateTimeoutMs);
    QCOMPARE(cell(Voc, scanError),
             QString::fromStdString(analysis::percentText(0.7 / exactVoc - 1)));
    // What the row shows is what is compared: η's text against η's exact figure.
    const double exactEta = model::exactFigures({0.5, 0.01, 10, 5e4, 1e-13, 1, 300}).Eta.value();
    QCOMPARE(cell(Eta, scanError), QString::fromStdString(analysis::percentText(
                                       number(form().Edit14->text()) / (exactEta * 100) - 1)));
  }

  void figuresTableInTheUnitsShown_data() {
    QTest::addColumn<QStringList>("inputs");
    QTest::addColumn<QString>("typedIsc");  ///< typed into the Isc box after START; "": START's
    QTest::addColumn<int>("unit");          ///< 表示単位: 0 自動, 1 mA・mW, 2 A・W
    QTest::addColumn<bool>("generator");
    QTest::addColumn<QString>("currentUnit");
    QTest::addColumn<QString>("scanIsc");  ///< the 走査 column's Isc
    const QStringList cell = {"0.5", "0.01", "10", "50000", "1e-13", "1", "300"};
    const QStringList module = {"243", "0.035", "0.3", "300", "1e-12", "60", "300"};
    struct View {
      const char* name;
      int unit;
      bool generator;
      bool base;  ///< in A and W
    };
    const View views[] = {{"自動", 0, false, false},   {"自動, 発電を正に", 0, true, false},
                          {"mA・mW", 1, false, false}, {"mA・mW, 発電を正に", 1, true, false},
                          {"A・W", 2, false, true},    {"A・W, 発電を正に", 2, true, true}};
    for (const View& v : views) {
      // START prints the default cell's Isc as "-4.999" mA.
      QTest::addRow("cell, %s", v.name)
          << cell << QString() << v.unit << v.generator << (v.base ? "A" : "mA")
          << (v.base ? (v.generator ? "0.004999" : "-0.004999")
                     : (v.generator ? "4.999" : "-4.999"));
      // The automatic choice shows a module in A. START cannot reach its currents: the value
      // is typed, as a user may.
      const bool base = v.base || v.unit == 0;
      QTest::addRow("module, %s", v.name)
          << module << "-8490.1" << v.unit << v.generator << (base ? "A" : "mA")
          << (base ? (v.generator ? "8.4901" : "-8.4901") : (v.generator ? "8490.1" : "-8490.1"));
    }
  }

  void figuresTableInTheUnitsShown() {
    QFETCH(QStringList, inputs);
    QFETCH(QString, typedIsc);
    QFETCH(int, unit);
    QFETCH(bool, generator);
    QFETCH(QString, currentUnit);
    QFETCH(QString, scanIsc);
    for (int k = 0; k < 7; ++k) form().edit(k + 1)->setText(inputs[k]);
    form().Button1->click();
    if (!typedIsc.isEmpty()) form().Edit9->setText(typedIsc);
    // In mA and the load convention first: the result boxes' own texts and their errors.
    analysis().DisplayUnitBox->setCurrentIndex(1);
    QTRY_COMPARE_WITH_TIMEOUT(cell(Isc, scan), form().Edit9->text(), stateTimeoutMs);
    QStringList errors, exactTexts;
    for (int r = 0; r < 9; ++r) {
      errors << cell(r, scanError);
      exactTexts << cell(r, exact);
    }
    QVERIFY(!errors[Isc].isEmpty());
    analysis().DisplayUnitBox->setCurrentIndex(unit);
    analysis().GeneratorBox->setChecked(generator);

    QTableWidget& table = *analysis().FiguresTable;
    const QString powerUnit = currentUnit == "A" ? "W" : "mW";
    QCOMPARE(table.verticalHeaderItem(Isc)->text(), "Isc [" + currentUnit + "]");
    QCOMPARE(table.verticalHeaderItem(Imax)->text(), "Imax [" + currentUnit + "]");
    QCOMPARE(table.verticalHeaderItem(Pmax)->text(), "Pmax [" + powerUnit + "]");
    QCOMPARE(table.verticalHeaderItem(Voc)->text(), QString("Voc [V]"));
    QCOMPARE(cell(Isc, scan), scanIsc);
    const model::CellFigures figures = model::exactFigures(
        {number(inputs[0]), number(inputs[1]), number(inputs[2]), number(inputs[3]),
         number(inputs[4]), number(inputs[5]), number(inputs[6])});
    const double toShown = currentUnit == "A" ? 1 : 1000;
    const double shownIsc = (generator ? -1 : 1) * toShown * figures.Isc.value();
    QVERIFY2(std::fabs(number(cell(Isc, exact)) / shownIsc - 1) < 1e-5,
             qPrintable(cell(Isc, exact)));
    QVERIFY(std::fabs(number(cell(Pmax, exact)) / (toShown * figures.Pmax.value()) - 1) < 1e-5);
    for (int r : {Voc, Vmax, FF, Eta, Roc, Rsc}) QCOMPARE(cell(r, exact), exactTexts[r]);
    // The error of what is shown: the same in every unit; a current's turns sign with the
    // convention, as both numbers do.
    for (int r = 0; r < 9; ++r) {
      QString expected = errors[r];
      if (generator && (r == Isc || r == Imax) && !expected.isEmpty() && expected != "0 %")
        expected[0] = expected[0] == '-' ? '+' : '-';
      QCOMPARE(cell(r, scanError), expected);
    }
    // Ctrl+C copies what is shown.
    QVERIFY(app::tableText(table).contains('\n' + table.verticalHeaderItem(Isc)->text() + '\t' +
                                           scanIsc + '\t' + cell(Isc, exact) + '\t'));
  }

  void theTableKeepsStillWhileTyping() {
    // After START the errors are shown; a keystroke clears them (and shows another digit
    // count): the columns keep their widths, so the side panel is not laid out again.
    form().Button1->click();
    QTRY_VERIFY_WITH_TIMEOUT(!cell(Voc, scanError).isEmpty(), stateTimeoutMs);
    const app::TFiguresTable& table = *analysis().FiguresTable;
    const int width = table.minimumWidth();
    const int errorWidth = table.columnWidth(scanError);
    form().Edit3->setText("101");
    QCOMPARE(cell(Voc, scanError), QString());
    QCOMPARE(table.columnWidth(scanError), errorWidth);
    QCOMPARE(table.minimumWidth(), width);
    // A wider text widens its column: Rsc "9.99867e+06".
    form().Edit3->setText("10");
    form().Edit4->setText("1e7");
    QVERIFY(table.minimumWidth() > width);
  }

  void savedImagesHaveTheFormatTheirNamesAsk() {
    analysis().openCurveFile(savedListing());
    struct Case {
      const char* name;
      QByteArray start;
    };
    const Case cases[] = {
        {"a.png", "\x89PNG"}, {"a.JPG", "\xff\xd8\xff"}, {"a.jpeg", "\xff\xd8\xff"},
        {"a.svg", "<?xml"},   {"a.pdf", "%PDF"},
    };
    for (const Case& c : cases) {
      const QString path = folder_.filePath(c.name);
      analysis().saveChartImage(path);
      QFile file(path);
      QVERIFY(file.open(QIODevice::ReadOnly));
      QVERIFY2(file.readAll().startsWith(c.start), c.name);
    }
    const QString unknown = folder_.filePath("a.bmpx");
    app::guarded([&] { analysis().saveChartImage(unknown); });
    QCOMPARE(shown_.size(), std::size_t(1));
    QVERIFY(shown_[0].contains(".png, .jpg, .svg, .pdf"));
    QVERIFY(!QFile::exists(unknown));
  }

  void savedSvgNamesStandInFacesAndWholeTexts() {
    analysis().openCurveFile(savedListing());
    fitAndWait();
    const QString path = folder_.filePath("chart.svg");
    analysis().saveChartImage(path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString svg = QString::fromUtf8(file.readAll());
    QVERIFY(svg.contains("IPAPGothic"));
    QVERIFY(svg.contains("sans-serif"));
    QVERIFY(!svg.contains(">フィット<"));         // not in pieces
    QVERIFY(svg.contains(">フィットしたセル<"));  // one text run, not pieces
  }

  void placedBesideTheMainWindow() {
    struct Case {
      QRect main;
      QSize size;
      QPoint at;
    };
    const QRect screen(0, 0, 1920, 1080);
    const Case cases[] = {
        {{0, 0, 600, 500}, {700, 500}, {600, 0}},       // right of it
        {{1200, 0, 600, 500}, {700, 500}, {500, 0}},    // left of it
        {{700, 100, 600, 500}, {1000, 600}, {0, 100}},  // neither: the side with more room
        {{0, 900, 600, 500}, {700, 500}, {600, 580}},   // kept on the screen
        {{0, 0, 600, 500}, {2500, 1200}, {0, 0}},       // larger than the screen
    };
    for (const Case& c : cases) QCOMPARE(app::besideMainWindow(c.main, c.size, screen), c.at);
  }

  void escapeAndItsAccessKeyClose() {
    QCOMPARE(analysis().CloseButton->text(), QString("閉じる(&X)"));
    analysis().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&analysis()));
    QTest::keyClick(&analysis(), Qt::Key_Escape);
    QVERIFY(!analysis().isVisible());
    form().Analysis1->trigger();
    QVERIFY(QTest::qWaitForWindowActive(&analysis()));
    QTest::keyClick(&analysis(), Qt::Key_X, Qt::AltModifier);
    QTRY_VERIFY_WITH_TIMEOUT(!analysis().isVisible(), stateTimeoutMs);
  }

  void markersOnTheFrameKeepTheirShape() {
    // The Isc point at V = 0 sits on the plot's left edge: its marker shows on both sides.
    analysis().openCurveFile(writeFile("edge.txt", "0 -5\n0.2 -4.9\n0.4 -4.5\n0.5 -3\n0.6 0\n"));
    const QImage image = analysis().Chart->grab().toImage();
    const chart::PlotMapping& plot = analysis().Chart->lastPlot();
    const int y = int(std::lround(plot.pixelY(-5)));
    // The marker's outline, left of the frame: the marker is white inside.
    const int x = int(std::lround(plot.left));
    int darkest = 255;
    for (int dx = 2; dx <= 4; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        darkest = std::min(darkest, image.pixelColor(x - dx, y + dy).lightness());
    QVERIFY2(darkest < 160, qPrintable(QString::number(darkest)));
  }

  void fittedValuesShowTheDigitsTheirErrorsSupport() {
    analysis().openCurveFile(savedListing());
    fitAndWait();
    // One notation per value and its error: Jo as "(9.9981 ± 0.0016)e-14" or the like.
    const QRegularExpression shape(
        QStringLiteral(R"(^(-?\d+(\.\d+)? ± \d+(\.\d+)?|\(-?\d\.\d+ ± \d\.\d+\)e[+-]\d\d)$)"));
    for (QLabel* value : analysis().FitPanel->FittedParameters)
      QVERIFY2(shape.match(value->text()).hasMatch(), qPrintable(value->text()));
    QVERIFY(analysis().FitPanel->FittedParameters[3]->text().endsWith("e-14"));  // 9.998e-14
    QVERIFY(!analysis().FitPanel->FittedParameters[2]->text().contains('e'));    // Rsh
  }

  void fitOptionsReachTheFit() {
    analysis().openCurveFile(savedListing());
    auto given = std::make_shared<std::optional<fit::FitOptions>>();
    analysis().replaceFitRunner(std::make_unique<app::FitRunner>(
        [given](const app::FitRunner::Request& request, const std::stop_token&) {
          *given = request.options;
          return fit::fitCurves(request.curves, request.S, request.T, request.options);
        }));
    analysis().HoldBoxes[4]->setChecked(true);  // n at the input box's 1
    analysis().RangeLowBox->setText("0");
    analysis().RangeHighBox->setText("0.6");
    analysis().ResidualBox->setCurrentIndex(2);  // 相対
    fitAndWait();
    QVERIFY(shown_.empty());
    QVERIFY(given->has_value());
    const fit::FitOptions& options = **given;
    QCOMPARE(options.held[fit::fitted::n], std::optional<double>(1));
    QVERIFY(!options.held[fit::fitted::Rs]);
    QVERIFY(options.range && options.range->low == 0 && options.range->high == 0.6);
    QVERIFY(options.residual == fit::ResidualChoice::relative);
    QVERIFY2(analysis().FitPanel->FittedParameters[4]->text().endsWith("— (固定)"),
             qPrintable(analysis().FitPanel->FittedParameters[4]->text()));
    // A fitted parameter's tooltip gives its 95 % interval (Rsh's not symmetric); a held one
    // has none.
    QVERIFY(analysis().FitPanel->FittedParameters[4]->toolTip().isEmpty());
    QVERIFY2(analysis().FitPanel->FittedParameters[2]->toolTip().startsWith("95 %: "),
             qPrintable(analysis().FitPanel->FittedParameters[2]->toolTip()));
    // A bound that does not convert: said at once, naming its box.
    analysis().RangeHighBox->setText("abc");
    analysis().FitButton->click();
    QCOMPARE(shown_.size(), std::size_t(1));
    QVERIFY2(shown_[0].startsWith("電圧の範囲の上限: "), qPrintable(shown_[0]));
  }

  void undeterminedValuesAskBeforeTheyAreWritten() {
    analysis().openCurveFile(savedListing());
    analysis().replaceFitRunner(std::make_unique<app::FitRunner>(
        [](const app::FitRunner::Request& request, const std::stop_token&) {
          fit::FitResult result = fit::fitCurves(request.curves, request.S, request.T);
          result.status[fit::fitted::n] = fit::ParameterStatus::undetermined;
          result.standardErrors.n.reset();
          result.cell.n = 1.5;
          return result;
        }));
    fitAndWait();
    QVERIFY(
        analysis().FitPanel->FittedParameters[4]->text().endsWith("— (データから決まりません)"));
    const auto answer = [](QMessageBox::StandardButton button) {
      onNextModal([button](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box);
        QVERIFY(box->text().startsWith("n はデータから決まりません"));
        box->button(button)->click();
      });
    };
    answer(QMessageBox::No);
    analysis().ApplyButton->click();
    QCOMPARE(form().Edit6->text(), QString("1"));
    answer(QMessageBox::Yes);
    analysis().ApplyButton->click();
    QCOMPARE(form().Edit6->text(), QString("1.5"));
  }

  void measuredColumnShowsThePointsOwnFigures() {
    analysis().openCurveFile(savedListing());
    QCOMPARE(cell(Voc, measured), QString());
    fitAndWait();
    // The listing's points lie on the default cell: their own Voc is near the exact one (the
    // local line near I = 0 gives 0.6493 ± 0.0010 V against 0.65496 V today).
    const QString voc = cell(Voc, measured);
    QVERIFY2(voc.contains(" ± "), qPrintable(voc));
    QVERIFY(std::fabs(number(voc.section(' ', 0, 0)) - number(cell(Voc, exact))) < 1e-2);
    QCOMPARE(cell(Eta, measured), QString());  // not a figure of the points alone
  }

  void conditionsAreReadFromTheHeader() {
    const struct {
      const char* header;
      const char *G, *T;  // as the boxes show them
      bool problem;
    } cases[] = {
        {"# G = 800 W/m2\n# T = 45 C\n", "800", "45", false},
        {"# irradiance: 80 mW/cm2\n# temperature: 298.15 K\n", "800", "25", false},
        {"# T = 45 C\n", "", "45", false},  // G unknown
        {"", "", "", false},
        {"# G = bright W/m2\n# T = 45 C\n", "", "", true},  // named, the points still read
    };
    TConditionsPanel& panel = *analysis().ConditionsPanel;
    for (const auto& c : cases) {
      panel.IrradianceBox->setText("1");  // typed before: the file's header replaces it
      analysis().openCurveFile(conditionsFile("header.txt", c.header));
      QVERIFY(analysis().FitButton->isEnabled());
      QCOMPARE(panel.IrradianceBox->text(), QString(c.G));
      QCOMPARE(panel.TemperatureBox->text(), QString(c.T));
      QCOMPARE(panel.Problem->isVisibleTo(&panel), c.problem);
      if (c.problem)
        QVERIFY2(panel.Problem->text().contains("行 1"), qPrintable(panel.Problem->text()));
    }
  }

  void efficiencyUsesTheMeasuredIrradiance() {
    form().Edit1->setText("1");
    form().Edit7->setText("318.15");
    analysis().openCurveFile(conditionsFile("lit.txt", "# T = 45 C\n"));
    fitAndWait();
    // Without G, η is under the fixed 100 mW/cm², as the exact column's.
    const double fixed = number(cell(Eta, fitted));
    const QString pmax = cell(Pmax, fitted);
    TConditionsPanel& panel = *analysis().ConditionsPanel;
    panel.IrradianceBox->setText("1000");
    QCOMPARE(number(cell(Eta, fitted)), fixed);
    panel.IrradianceBox->setText("500");
    QVERIFY(std::fabs(number(cell(Eta, fitted)) / fixed - 2) < 1e-5);
    QCOMPARE(cell(Pmax, fitted), pmax);  // the device's, whatever G
    panel.IrradianceBox->setText("");
    QCOMPARE(number(cell(Eta, fitted)), fixed);
  }

  void stcColumnIsWhatTheTranslateCommandGives() {
    form().Edit1->setText("1");
    form().Edit7->setText("318.15");
    const QString path = conditionsFile("at800.txt", "# G = 800 W/m2\n# T = 45 C\n");
    analysis().openCurveFile(path);
    TConditionsPanel& panel = *analysis().ConditionsPanel;
    panel.AlphaBox->setText("1e-4");
    QCOMPARE(cell(Pmax, stc), QString());  // no fit yet
    fitAndWait();
    QVERIFY(!cell(Pmax, stc).isEmpty());
    stcColumnIsTheCommands({"--alpha-sc", "1e-4", path.toStdString()});
    // The CEC law with Adjust moves the device otherwise; G unknown: no STC.
    const QString deSotoPmax = cell(Pmax, stc);
    panel.LawBox->setCurrentIndex(1);
    panel.AdjustBox->setText("50");
    QVERIFY(cell(Pmax, stc) != deSotoPmax);
    panel.IrradianceBox->setText("");
    QCOMPARE(cell(Pmax, stc), QString());
  }

  void stcViewDrawsBothCurvesAtStc() {
    form().Edit1->setText("1");
    form().Edit7->setText("318.15");
    analysis().openCurveFile(conditionsFile("at800.txt", "# G = 800 W/m2\n# T = 45 C\n"));
    fitAndWait();
    QVERIFY(analysis().Chart->content().stcMeasured.empty());
    analysis().ConditionsPanel->StcBox->setChecked(true);
    const analysis::ChartContent& content = analysis().Chart->content();
    QCOMPARE(content.stcMeasured.size(), content.measured.front().points.size());
    QVERIFY(!content.stcFitted.empty());
    // At 1000 W/m² the short-circuit current is G2/G1 = 1.25 times the measured one, within
    // the shunt's share (Rsh ∝ 1/G; αsc = 0 here).
    const double ratio = content.stcMeasured.front().I / content.measured.front().points.front().I;
    QVERIFY2(std::fabs(ratio - 1.25) < 1e-3, qPrintable(QString::number(ratio)));
    // A text that does not convert is named, and nothing is drawn at STC.
    analysis().ConditionsPanel->TemperatureBox->setText("4x");
    QVERIFY(analysis().ConditionsPanel->Problem->text().startsWith("T: "));
    QVERIFY(analysis().Chart->content().stcMeasured.empty());
  }

  void pvsystStcIsWhatTheTranslateCommandGives() {
    form().Edit1->setText("1");
    form().Edit7->setText("318.15");
    const QString path = conditionsFile("at800.txt", "# G = 800 W/m2\n# T = 45 C\n");
    analysis().openCurveFile(path);
    TConditionsPanel& panel = *analysis().ConditionsPanel;
    QVERIFY(!panel.CellsBox->isVisibleTo(&panel));
    panel.AlphaBox->setText("1e-4");
    fitAndWait();
    const QString deSotoPmax = cell(Pmax, stc);
    QVERIFY(!deSotoPmax.isEmpty());
    // PVsyst shows its coefficients, Rsh_exp and μγ as the command's defaults; without Ns and
    // Rsh_0 it says so, and nothing is taken to STC.
    panel.LawBox->setCurrentIndex(2);
    QVERIFY(panel.CellsBox->isVisibleTo(&panel));
    QVERIFY(panel.MuGammaBox->isVisibleTo(&panel));
    QVERIFY(!panel.AdjustBox->isEnabled());
    QCOMPARE(panel.RshExpBox->text(), QString("5.5"));
    QCOMPARE(panel.MuGammaBox->text(), QString("0"));
    QCOMPARE(cell(Pmax, stc), QString());
    QVERIFY2(panel.Problem->text().contains("Ns と Rsh_0"), qPrintable(panel.Problem->text()));
    panel.CellsBox->setText("1");
    panel.RshZeroBox->setText("1e5");
    panel.MuGammaBox->setText("-0.0003");
    QVERIFY(!panel.Problem->isVisibleTo(&panel));
    stcColumnIsTheCommands({"--law", "pvsyst", "--alpha-sc", "1e-4", "--cells", "1", "--rsh-0",
                            "1e5", "--mu-gamma", "-0.0003", path.toStdString()});
    QVERIFY(cell(Pmax, stc) != deSotoPmax);
    // STC に換算 draws the measured points and the device at STC by PVsyst.
    panel.StcBox->setChecked(true);
    const analysis::ChartContent& content = analysis().Chart->content();
    QCOMPARE(content.stcMeasured.size(), content.measured.front().points.size());
    QVERIFY(!content.stcFitted.empty());
    // A coefficient that does not convert is named, and nothing is drawn at STC.
    panel.RshExpBox->setText("x");
    QVERIFY2(panel.Problem->text().startsWith("Rsh_exp: "), qPrintable(panel.Problem->text()));
    QVERIFY(analysis().Chart->content().stcMeasured.empty());
  }

  void sidePanelShowsEveryColumnAndControlWhole() {
    // A fit's 実測 column holds the table's widest texts ("-4.9990000 ± 0.0000031") and G and T
    // fill the STC column: at the first size on a 1024 × 768 screen, on a 1600 × 1000 one and
    // over most of the latter, the side panel needs no sideways scroll, every column of the
    // table is whole within it, and the boxes under the chart are whole beside it.
    analysis().openCurveFile(savedListing());
    fitAndWait();
    analysis().ConditionsPanel->IrradianceBox->setText("1000");
    analysis().ConditionsPanel->TemperatureBox->setText("25");
    QVERIFY(cell(Isc, measured).contains(" ± "));
    QVERIFY(!cell(Isc, stc).isEmpty());
    const QSize sizes[] = {app::withinScreen(TAnalysisForm::firstSize, {0, 0, 1024, 768}),
                           app::withinScreen(TAnalysisForm::firstSize, {0, 0, 1600, 1000}),
                           {1580, 950}};
    auto& side = *qobject_cast<QScrollArea*>(analysis().Splitter->widget(1));
    QWidget& chartSide = *analysis().Splitter->widget(0);
    const app::TFiguresTable& table = *analysis().FiguresTable;
    for (const QSize size : sizes) {
      const QString at = QString("%1 × %2").arg(size.width()).arg(size.height());
      analysis().resize(size);
      // The panel's content as wide as its viewport, not wider: nothing to scroll sideways
      // (once the panel has taken the width its content asks).
      QTRY_COMPARE_WITH_TIMEOUT(side.widget()->width(), side.viewport()->width(), stateTimeoutMs);
      QVERIFY2(!side.horizontalScrollBar()->isVisible(), qPrintable(at));
      QCOMPARE(analysis().size(), size);  // the window's least size is not larger
      for (const QWidget* control : side.widget()->findChildren<QWidget*>()) {
        if (!control->isVisibleTo(side.widget())) continue;
        const int right = control->mapTo(side.viewport(), QPoint(control->width(), 0)).x();
        QVERIFY2(right <= side.viewport()->width(),
                 qPrintable(at + ": " + control->metaObject()->className()));
      }
      // Every column within the table's viewport: the last one, stretched, ends at its right
      // edge (once the header has laid its sections out again).
      const int last = table.columnCount() - 1;
      QTRY_COMPARE_WITH_TIMEOUT(table.columnViewportPosition(last) + table.columnWidth(last),
                                table.viewport()->width(), stateTimeoutMs);
      for (int c = 0; c <= last; ++c) {
        QVERIFY(table.horizontalHeader()->sectionSizeHint(c) <= table.columnWidth(c));
        for (int r = 0; r < table.rowCount(); ++r)
          QVERIFY2(table.fontMetrics().horizontalAdvance(cell(r, c)) < table.columnWidth(c),
                   qPrintable(at + ": " + cell(r, c)));
      }
      QList<QWidget*> underTheChart = {analysis().DisplayUnitBox};
      for (QCheckBox* box : analysis().findChildren<QCheckBox*>())
        if (chartSide.isAncestorOf(box)) underTheChart << box;
      QCOMPARE(underTheChart.size(), 10);
      for (const QWidget* control : underTheChart) {
        const auto* box = qobject_cast<const QCheckBox*>(control);
        QVERIFY2(
            chartSide.rect().contains(QRect(control->mapTo(&chartSide, QPoint()), control->size())),
            qPrintable(at + ": " + (box ? box->text() : QString("表示単位"))));
      }
    }
  }

  void rowOfBoxesWrapsWhereTooNarrow() {
    // Three controls 100 × 20, 6 px apart: the lines they take at a width, each control's place.
    struct Case {
      int width;
      int height;
      QList<QPoint> at;
    };
    const Case cases[] = {
        {400, 20, {{0, 0}, {106, 0}, {212, 0}}},  // all on one line
        {312, 20, {{0, 0}, {106, 0}, {212, 0}}},  // just wide enough
        {311, 46, {{0, 0}, {106, 0}, {0, 26}}},   // the last one on the next line
        {90, 72, {{0, 0}, {0, 26}, {0, 52}}},     // narrower than one: one a line
    };
    QWidget host;
    auto* row = new app::WrappingRowLayout;
    row->setSpacing(6);
    row->setContentsMargins(0, 0, 0, 0);
    host.setLayout(row);
    QList<QWidget*> controls;
    for (int k = 0; k < 3; ++k) {
      controls << new QWidget(&host);
      controls.back()->setFixedSize(100, 20);
      row->addWidget(controls.back());
    }
    QCOMPARE(row->sizeHint(), QSize(312, 20));
    for (const Case& c : cases) {
      QCOMPARE(row->heightForWidth(c.width), c.height);
      row->setGeometry(QRect(0, 0, c.width, c.height));
      for (int k = 0; k < 3; ++k) QCOMPARE(controls[k]->pos(), c.at[k]);
    }
  }

  void exitClosesBoth() {
    QTimer::singleShot(0, [this] { form().Exit1->trigger(); });
    QTimer::singleShot(stateTimeoutMs, [] { QCoreApplication::exit(1); });
    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY(!form().isVisible());
    QVERIFY(!analysis().isVisible());
  }
};

QTEST_MAIN(AnalysisWindowTest)
#include "analysis_window_test.moc"

// The analysis window's data features on the offscreen platform: the fit report, Ctrl+C on the
// figures table and the undo of 入力欄へ反映, driven as a user drives them.
#include <QAbstractButton>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <sstream>

#include "app/analysis_window/analysis_form.h"
#include "app/analysis_window/analysis_settings.h"
#include "app/analysis_window/save_beside.h"
#include "app/main_window/form1.h"
#include "app/shared/application_setup.h"
#include "app/shared/exception_display.h"
#include "app/shared/file_writing.h"
#include "cli/fit_command.h"
#include "support/analysis_windows.h"
#include "support/file_dialog_answer.h"

using app::TAnalysisForm;
using app::TForm1;

class AnalysisDataTest : public QObject {
  Q_OBJECT

  std::vector<QString> shown_;    ///< messages of the error display
  QTemporaryDir settingsFolder_;  ///< the settings of the runs here, never the user's
  testing_support::AnalysisWindows windows_;
  QTemporaryDir folder_;

  TForm1& form() { return windows_.form(); }
  TAnalysisForm& analysis() { return windows_.analysis(); }

  QString writeFile(const QString& name, const QByteArray& bytes) {
    QString path = folder_.filePath(name);
    app::writeWholeFile(path, bytes);
    return path;
  }

  /// The default run's listing, saved as Save As saves it: 850 points on the default cell.
  QString savedListing() {
    form().Button1->click();
    return writeFile("listing.txt", form().Memo1->text().toLocal8Bit());
  }

  void fitAndWait() {
    analysis().FitButton->click();
    QTRY_VERIFY_WITH_TIMEOUT(!analysis().fitRunner().busy(), stateTimeoutMs);
  }

  static QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  QStringList inputTexts() {
    QStringList texts;
    for (int k = 1; k <= 7; ++k) texts << form().edit(k)->text();
    return texts;
  }

 private slots:
  void initTestCase() {
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsFolder_.path());
    app::setUpApplication(*qApp);
    app::setExceptionPresenter(
        [this](const QString&, const QString& message) { shown_.push_back(message); });
  }

  void init() {
    QSettings(QStringLiteral("solariv"), QStringLiteral("solariv")).clear();
    shown_.clear();
    QVERIFY(windows_.open());
  }

  void cleanup() { windows_.close(); }

  void suggestedNames_data() {
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("ending");
    QTest::addColumn<QString>("suggested");
    QTest::addRow("beside the data") << "/lab/cell3.csv"
                                     << "_report.txt"
                                     << "/lab/cell3_report.txt";
    QTest::addRow("only the last suffix goes") << "/lab/run.2.txt"
                                               << ".png"
                                               << "/lab/run.2.png";
    QTest::addRow("no suffix") << "/lab/curve"
                               << "_curves.csv"
                               << "/lab/curve_curves.csv";
    QTest::addRow("no data") << ""
                             << "_report.txt"
                             << "";
  }

  void suggestedNames() {
    QFETCH(QString, data);
    QFETCH(QString, ending);
    QFETCH(QString, suggested);
    QCOMPARE(app::suggestedName(data, ending), suggested);
  }

  void reportIsWhatTheCommandPrints_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("json");
    QTest::addRow("text") << "report.txt" << false;
    QTest::addRow("JSON") << "report.json" << true;
    QTest::addRow("JSON in capitals") << "REPORT.JSON" << true;
    QTest::addRow("another suffix: text") << "report.log" << false;
  }

  void reportIsWhatTheCommandPrints() {
    QFETCH(QString, name);
    QFETCH(bool, json);
    const QString listing = savedListing();
    analysis().openCurveFile(listing);
    // Held n and a range: the report says what the fit was given.
    analysis().HoldBoxes[4]->setChecked(true);
    analysis().RangeLowBox->setText("0");
    fitAndWait();
    QVERIFY(shown_.empty());
    const QString path = folder_.filePath(name);
    analysis().saveReport(path);

    std::vector<std::string> arguments = {"--area", "0.5", "--hold", "n=1", "--range", "0:"};
    if (json) arguments.emplace_back("--json");
    arguments.push_back(listing.toStdString());
    std::ostringstream out, err;
    QCOMPARE(cli::runFitCommand(arguments, out, err), 0);
    QCOMPARE(fileBytes(path), QByteArray::fromStdString(out.str()));
    const QString report = QString::fromUtf8(fileBytes(path));
    QVERIFY(report.contains(listing));
    QVERIFY(report.contains(json ? "\"held\": {\"Jph\": null, \"Rs\": null, \"Rsh\": null, "
                                   "\"Jo\": null, \"n\": 1}"
                                 : "(固定)"));
  }

  void reportThroughItsDialogBesideTheData() {
    QVERIFY(!analysis().SaveReportButton->isEnabled());  // nothing to report yet
    analysis().openCurveFile(savedListing());
    fitAndWait();
    QVERIFY(analysis().SaveReportButton->isEnabled());
    QString offeredFolder, offeredName;
    const QString suggested = folder_.filePath("listing_report.txt");
    answerNextFileDialog(suggested, NameEntry::Put, [&](QFileDialog& dialog) {
      offeredFolder = dialog.directory().absolutePath();
      offeredName = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
    });
    analysis().SaveReportButton->click();
    QCOMPARE(offeredFolder, QDir(folder_.path()).absolutePath());
    QCOMPARE(offeredName, QString("listing_report.txt"));
    QVERIFY(fileBytes(suggested).startsWith("ファイル: "));
    // The other save dialogs start there too, each with its own suggested name.
    answerNextFileDialog({}, NameEntry::Put, [&](QFileDialog& dialog) {
      offeredName = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
    });
    analysis().SaveCurvesButton->click();
    QCOMPARE(offeredName, QString("listing_curves.csv"));
    QVERIFY(shown_.empty());
  }

  void copyingTheTableGivesItsTextsWithHeaders() {
    form().Edit4->setText("1e7");  // a text with an exponent stays whole
    analysis().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&analysis()));
    QTableWidget& table = *analysis().FiguresTable;
    table.setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(table.hasFocus(), stateTimeoutMs);
    table.setCurrentCell(0, 0);
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(&table, Qt::Key_C, Qt::ControlModifier);
    const QStringList lines = QGuiApplication::clipboard()->text().split('\n');
    QCOMPARE(lines.size(), table.rowCount() + 2);  // the headers, the rows, and after the last
    QCOMPARE(lines[0], QString("\t走査\t厳密\t走査の誤差\t実測フィット\t実測\tSTC"));
    QCOMPARE(lines.last(), QString());
    for (int r = 0; r < table.rowCount(); ++r) {
      const QStringList fields = lines[r + 1].split('\t');
      QCOMPARE(fields.size(), table.columnCount() + 1);
      QCOMPARE(fields[0], table.verticalHeaderItem(r)->text());
      for (int c = 0; c < table.columnCount(); ++c)
        QCOMPARE(fields[c + 1], table.item(r, c)->text());
    }
    QVERIFY(lines[9].split('\t')[2].contains("e+06"));  // Rsc's exact figure
  }

  void columnsOfTracerExports_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("answer");   ///< to the question for the columns; none: not asked
    QTest::addColumn<QString>("read");     ///< the columns read, or "" when nothing is loaded
    QTest::addColumn<QString>("message");  ///< the start of the error shown, if any
    const QByteArray named = "No.,V [V],I [mA],P [mW]\n1,0,-5,0\n2,0.3,-4.9,-1.5\n3,0.6,0,0\n";
    const QByteArray unnamed = "a b c\n1 0 -5\n2 0.3 -4.9\n3 0.6 0\n";
    QTest::addRow("named by the header") << named << QString() << "2, 3" << QString();
    QTest::addRow("two columns") << QByteArray("0 -5\n0.3 -4.9\n0.6 0\n") << QString() << "1, 2"
                                 << QString();
    QTest::addRow("asked: by number") << unnamed << "2,3"
                                      << "2, 3" << QString();
    QTest::addRow("asked: by name") << unnamed << "b, c"
                                    << "2, 3" << QString();
    QTest::addRow("asked: cancelled") << unnamed << ""
                                      << "" << QString();
    QTest::addRow("asked: not a choice") << unnamed << "2"
                                         << ""
                                         << "列 '2' は読めません";
    QTest::addRow("asked: a column the file lacks") << unnamed << "2,5"
                                                    << ""
                                                    << "";
  }

  void columnsOfTracerExports() {
    QFETCH(QByteArray, text);
    QFETCH(QString, answer);
    QFETCH(QString, read);
    QFETCH(QString, message);
    const QString path = writeFile("tracer.txt", text);
    bool asked = false;
    QString question;
    if (!answer.isNull()) {
      onNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QInputDialog*>(modal);
        QVERIFY(dialog);
        asked = true;
        question = dialog->labelText();
        if (answer.isEmpty()) {
          dialog->reject();
        } else {
          dialog->setTextValue(answer);
          dialog->accept();
        }
      });
    }
    app::guarded([&] { analysis().openCurveFile(path); });
    QCOMPARE(asked, !answer.isNull());
    if (asked) QVERIFY2(question.contains("a b c\n1 0 -5"), qPrintable(question));  // the file
    QCOMPARE(analysis().FitPanel->ColumnsRead->text(), read);
    QCOMPARE(analysis().FitPanel->PointsUsed->text(), read.isEmpty() ? QString() : "3");
    const bool failed = read.isEmpty() && !answer.isEmpty();
    QCOMPARE(shown_.size(), std::size_t(failed ? 1 : 0));
    if (failed) QVERIFY2(shown_[0].startsWith(message), qPrintable(shown_[0]));
    if (read.isEmpty()) return;
    // The same columns when the curve is read again in another unit.
    analysis().UnitBox->setCurrentIndex(1);
    QCOMPARE(analysis().FitPanel->ColumnsRead->text(), read);
    QCOMPARE(analysis().Chart->content().measured.front().points.front().I,
             -5.0);  // "-5" read as amperes
    QCOMPARE(shown_.size(), std::size_t(0));
  }

  void recentFilesList_data() {
    QTest::addColumn<QStringList>("recent");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("after");
    QTest::addRow("a new file goes first")
        << QStringList{"b", "a"} << "c" << 8 << QStringList{"c", "b", "a"};
    QTest::addRow("a file again moves up, once")
        << QStringList{"b", "a"} << "a" << 8 << QStringList{"a", "b"};
    QTest::addRow("the oldest drops out")
        << QStringList{"a", "b"} << "c" << 2 << QStringList{"c", "a"};
    QTest::addRow("the first file") << QStringList{} << "a" << 8 << QStringList{"a"};
  }

  void recentFilesList() {
    QFETCH(QStringList, recent);
    QFETCH(QString, opened);
    QFETCH(int, count);
    QFETCH(QStringList, after);
    QCOMPARE(app::withRecentFile(recent, opened, count), after);
  }

  void recentFilesAndTheLastFolderOutliveTheWindow() {
    const QString first = writeFile("first.txt", "0 -5\n0.3 -4.9\n0.6 0\n");
    QDir(folder_.path()).mkdir("sub");
    const QString second = writeFile("sub/second.txt", "0 -5\n0.3 -4.9\n0.5 -1\n0.6 0\n");
    analysis().openCurveFile(first);
    analysis().openCurveFile(second);
    // The next run: another main window and analysis window.
    shown_.clear();
    QVERIFY(windows_.open());
    emit analysis().RecentMenu->aboutToShow();
    QList<QAction*> actions = analysis().RecentMenu->actions();
    QCOMPARE(actions.size(), 2);
    QCOMPARE(actions[0]->text(), QString("&1 second.txt"));
    QCOMPARE(actions[1]->toolTip(), first);
    actions[1]->trigger();
    QCOMPARE(analysis().FitPanel->PointsUsed->text(), QString("3"));
    // The open dialog starts in the folder of the last file opened.
    QString offeredFolder;
    answerNextFileDialog({}, NameEntry::Put,
                         [&](QFileDialog& dialog) { offeredFolder = dialog.directory().path(); });
    analysis().OpenButton->click();
    QCOMPARE(offeredFolder, QFileInfo(second).absolutePath());
    // A recent file that is gone: its message, and it leaves the list.
    QVERIFY(QFile::remove(second));
    emit analysis().RecentMenu->aboutToShow();
    actions = analysis().RecentMenu->actions();
    QCOMPARE(actions[1]->toolTip(), second);
    actions[1]->trigger();
    QCOMPARE(shown_.size(), std::size_t(1));
    QVERIFY2(shown_[0].startsWith(second + ": "), qPrintable(shown_[0]));
    QCOMPARE(analysis().FitPanel->PointsUsed->text(), QString("3"));  // the last curve stays
    QCOMPARE(app::AnalysisSettings().recentFiles(), QStringList{first});
  }

  void windowPlaceAndSizeOutliveTheWindow() {
    analysis().resize(870, 610);
    analysis().move(120, 90);
    const QRect placed = analysis().geometry();
    analysis().close();
    shown_.clear();
    QVERIFY(windows_.open());
    QCOMPARE(analysis().geometry(), placed);
  }

  void droppedFilesAreOpened_data() {
    QTest::addColumn<bool>("localFile");
    QTest::addRow("a local file") << true;
    QTest::addRow("a web address") << false;
  }

  void droppedFilesAreOpened() {
    QFETCH(bool, localFile);
    const QString path = writeFile("dropped.txt", "0 -5\n0.3 -4.9\n0.6 0\n");
    analysis().openCurveFile(writeFile("before.txt", "0 -5\n0.3 -4.9\n0.5 -1\n0.6 0\n"));
    shown_.clear();
    QMimeData data;
    data.setUrls({localFile ? QUrl::fromLocalFile(path) : QUrl("https://example.org/a.txt")});
    const QPoint at = analysis().rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&analysis(), &enter);
    QCOMPARE(enter.isAccepted(), localFile);
    if (!localFile) return;  // refused: Qt sends no drop
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&analysis(), &drop);
    QVERIFY(drop.isAccepted());
    QCOMPARE(analysis().FitPanel->PointsUsed->text(), QString("3"));
    QCOMPARE(analysis().CurveBox->count(), 1);  // in place of the curve before
    QCOMPARE(app::AnalysisSettings().recentFiles().first(), path);
    QVERIFY(shown_.empty());
  }

  void severalDroppedFilesAreShownTogether() {
    const QString a = writeFile("a.txt", "0 -5\n0.3 -4.9\n0.6 0\n");
    const QString junk = writeFile("junk.txt", "0.1 -4.9\n0.2 abc\n");
    const QString b = writeFile("b.txt", "0 -5\n0.3 -4.9\n0.5 -1\n0.6 0\n");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(a), QUrl::fromLocalFile(junk), QUrl::fromLocalFile(b)});
    // As Qt delivers a drop: to the widget that took the drag as it entered.
    const QPoint at = analysis().rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&analysis(), &enter);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&analysis(), &drop);
    // The file that does not read says why; the others are shown.
    QCOMPARE(shown_.size(), std::size_t(1));
    QVERIFY2(shown_[0].startsWith(junk + ": "), qPrintable(shown_[0]));
    QCOMPARE(analysis().CurveBox->count(), 2);
    QCOMPARE(analysis().CurveBox->itemText(0), QString("a.txt"));
    QCOMPARE(analysis().CurveBox->itemText(1), QString("b.txt"));
  }

  void severalCurvesFittedEachOrJointly() {
    QVERIFY(!analysis().AddButton->isEnabled());  // nothing to add to yet
    const QString first = savedListing();
    analysis().openCurveFile(first);
    QVERIFY(!analysis().JointBox->isEnabled());
    // The second measurement: the first one's points from 0.1 V on.
    QStringList lines = QString::fromUtf8(fileBytes(first)).split('\n');
    lines.erase(lines.begin(), lines.begin() + 100);
    const QString second = writeFile("second.txt", lines.join('\n').toUtf8());
    answerNextFileDialog(second);
    analysis().AddButton->click();
    QCOMPARE(analysis().CurveBox->count(), 2);
    QCOMPARE(analysis().CurveBox->currentText(), QString("second.txt"));
    QVERIFY(analysis().JointBox->isEnabled());
    const auto& measured = analysis().Chart->content().measured;
    QCOMPARE(measured.size(), std::size_t(2));
    QCOMPARE(measured[0].label, std::string("listing.txt"));
    QCOMPARE(measured[1].label, std::string("second.txt"));
    QVERIFY(!(measured[0].colour == measured[1].colour));
    // Each fitted on its own: the current one only.
    fitAndWait();
    QCOMPARE(analysis().FitPanel->PointsUsed->text(), QString("750"));
    QVERIFY(analysis().ApplyButton->isEnabled());
    analysis().CurveBox->setCurrentIndex(0);
    emit analysis().CurveBox->activated(0);
    QCOMPARE(analysis().FitPanel->PointsUsed->text(), QString("850"));
    QVERIFY(!analysis().ApplyButton->isEnabled());  // the listing has no fit yet
    QVERIFY(analysis().Chart->content().fitted.empty());
    // Jointly: one cell for both, as solariv-fit --joint gives it.
    analysis().JointBox->setChecked(true);
    fitAndWait();
    QVERIFY(shown_.empty());
    const QString report = folder_.filePath("joint.json");
    analysis().saveReport(report);
    std::ostringstream out, err;
    QCOMPARE(cli::runFitCommand(
                 {"--json", "--joint", "--area", "0.5", first.toStdString(), second.toStdString()},
                 out, err),
             0);
    QCOMPARE(fileBytes(report), QByteArray::fromStdString(out.str()));
    analysis().CurveBox->setCurrentIndex(1);
    emit analysis().CurveBox->activated(1);
    QVERIFY(analysis().ApplyButton->isEnabled());  // the joint fit is the second curve's too
    QCOMPARE(analysis().Chart->content().measured[1].residuals.size(), std::size_t(750));
    // Opening a file replaces them all.
    analysis().openCurveFile(second);
    QCOMPARE(analysis().CurveBox->count(), 1);
    QVERIFY(!analysis().JointBox->isEnabled());
  }

  void everyAccessKeyIsTheOnlyOne() {
    // Two controls with one access key: Alt+key would reach only one of them.
    QMap<QChar, QString> owners;
    QStringList texts;
    // The window's own controls, not those of its dialogs.
    for (const QAbstractButton* button : analysis().findChildren<QAbstractButton*>())
      if (button->window() == &analysis()) texts << button->text();
    for (const QLabel* label : analysis().findChildren<QLabel*>())
      if (label->buddy() && label->window() == &analysis()) texts << label->text();
    const QRegularExpression accessKey(QStringLiteral("&([^&])"));
    for (const QString& text : texts) {
      const QRegularExpressionMatch match = accessKey.match(text);
      if (!match.hasMatch()) continue;
      const QChar key = match.captured(1).toUpper().at(0);
      QVERIFY2(!owners.contains(key), qPrintable(owners.value(key) + " / " + text));
      owners.insert(key, text);
    }
    QVERIFY(owners.contains('A') && owners.contains('H') && owners.contains('R'));
  }

  void undoRestoresTheTextsApplyReplaced() {
    // Texts that read as the default cell but are not the fit's shortest texts, so that a
    // restore is seen to give back the very texts.
    form().Edit2->setText("1.0e-2");
    form().Edit6->setText("1.00");
    const QStringList typed = inputTexts();
    analysis().openCurveFile(savedListing());
    fitAndWait();
    QVERIFY(!analysis().canUndoApply());
    analysis().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&analysis()));
    analysis().ApplyButton->click();
    const QStringList applied = inputTexts();
    QVERIFY(applied != typed);
    // A second apply after a change by hand: each Ctrl+Z goes back one apply.
    form().Edit1->setText("0.25");
    const QStringList changed = inputTexts();
    analysis().ApplyButton->click();
    QTest::keyClick(&analysis(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(inputTexts(), changed);
    QTest::keyClick(&analysis(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(inputTexts(), typed);
    for (int k = 1; k <= 7; ++k) QCOMPARE(form().edit(k)->cursorPosition(), 0);
    QVERIFY(!analysis().canUndoApply());
    // Nothing more to undo: the texts stay.
    QTest::keyClick(&analysis(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(inputTexts(), typed);
    QVERIFY(shown_.empty());
  }
};

QTEST_MAIN(AnalysisDataTest)
#include "analysis_data_test.moc"

// The main window and the About box on the offscreen platform, driven as a user drives them.
#include <unistd.h>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QExposeEvent>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <QtTest>
#include <functional>
#include <memory>

#include "app/about_box/about_box.h"
#include "app/main_window/form1.h"
#include "app/main_window/save_dialog.h"
#include "app/shared/application_setup.h"
#include "app/shared/application_title.h"
#include "app/shared/exception_display.h"
#include "app/shared/file_writing.h"
#include "app/shared/typed_name_dialog.h"
#include "chart/colour.h"
#include "qtchart/fonts.h"
#include "support/file_dialog_answer.h"

using app::TAboutBox;
using app::TForm1;

namespace {

/// Picks entry `index` of a filter box as a user does, with the arrow keys, so that the box
/// reports it as chosen (a programmatic change of its index does not).
void chooseEntry(QComboBox* box, int index) {
  while (box->currentIndex() < index) QTest::keyClick(box, Qt::Key_Down);
  while (box->currentIndex() > index) QTest::keyClick(box, Qt::Key_Up);
}

/// Answers the Save As dialog with `name` (or cancels it when name is empty), after reading the
/// name and filter entry it offers and choosing the filter entry `chooseFilter`.
void answerSaveDialog(const QString& name, QString* offeredName = nullptr,
                      QString* offeredFilter = nullptr, const QString& chooseFilter = {},
                      NameEntry entry = NameEntry::Put) {
  answerNextFileDialog(name, entry, [=](QFileDialog& dialog) {
    auto* nameEdit = dialog.findChild<QLineEdit*>("fileNameEdit");
    auto* filterCombo = dialog.findChild<QComboBox*>("fileTypeCombo");
    QVERIFY(nameEdit && filterCombo);
    if (offeredName) *offeredName = dialog.directory().absoluteFilePath(nameEdit->text());
    if (offeredFilter) *offeredFilter = filterCombo->currentText();
    if (!chooseFilter.isEmpty()) chooseEntry(filterCombo, filterCombo->findText(chooseFilter));
  });
}

QByteArray readFile(const QString& name) {
  QFile file(name);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

chart::Colour pixelAt(const TForm1& form, int x, int y) {
  return form.PaintBox1->Canvas().pixel(x, y);
}

}  // namespace

class WindowTest : public QObject {
  Q_OBJECT

  struct Shown {
    QString caption, message;
  };
  std::vector<Shown> shown_;
  std::unique_ptr<TForm1> form_;
  std::unique_ptr<TAboutBox> about_;
  QTemporaryDir folder_;

  TForm1& form() { return *form_; }
  void start() { form().Button1->click(); }

 private slots:
  void initTestCase() {
    app::setUpApplication(*qApp);
    app::setExceptionPresenter([this](const QString& caption, const QString& message) {
      shown_.push_back({caption, message});
    });
  }

  void init() {
    shown_.clear();
    form_ = std::make_unique<TForm1>();
    about_ = std::make_unique<TAboutBox>();
    app::Form1 = form_.get();
    app::AboutBox = about_.get();
    form().show();
    QVERIFY(QTest::qWaitForWindowExposed(&form()));
    form().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form()));
  }

  void cleanup() {
    app::AboutBox = nullptr;
    app::Form1 = nullptr;
    about_.reset();
    form_.reset();
  }

  void stateRightAfterStart() {
    const QStringList inputs = {"0.5", "0.01", "10", "50000", "1e-13", "1", "300"};
    for (int k = 1; k <= 7; ++k) QCOMPARE(form().edit(k)->text(), inputs[k - 1]);
    for (int k = 8; k <= 16; ++k) QCOMPARE(form().edit(k)->text(), QString());
    QCOMPARE(form().Memo1->text(), QString());
    QVERIFY(!about_->isVisible());
    QCOMPARE(QApplication::focusWidget(), form().Edit1);
    QCOMPARE(form().windowTitle(), QString("太陽電池のI-V特性 (sayuno)"));
    // The first show drew the empty chart: grid, axes, and the first draw's black frame.
    QCOMPARE(pixelAt(form(), 15, 200), chart::clBlue);
    QCOMPARE(pixelAt(form(), 62, 200), chart::clBlue);
    QCOMPARE(pixelAt(form(), 20, 200), chart::clWhite);
    QCOMPARE(pixelAt(form(), 312, 200), chart::clBlack);
    QCOMPARE(form().state.GraphWidth, 313.0);
    QCOMPARE(form().state.OriginX, 0.2 * 313);
    QCOMPARE(form().state.S, 0.0);
    // What is on the screen is the raster.
    const QImage screen = form().PaintBox1->grab().toImage();
    QCOMPARE(screen.pixelColor(15, 200), QColor(0, 0, 255));
    QCOMPARE(screen.pixelColor(20, 200), QColor(255, 255, 255));
  }

  void tabCycleBothWays() {
    const QList<QWidget*> order = {form().Edit1,   form().Edit2,  form().Edit3,   form().Edit4,
                                   form().Edit5,   form().Edit6,  form().Edit7,   form().Edit8,
                                   form().Edit9,   form().Edit10, form().Edit11,  form().Edit12,
                                   form().Edit13,  form().Edit14, form().Edit15,  form().Edit16,
                                   form().Button1, form().Memo1,  form().Button2, form().Edit1};
    for (int k = 1; k < order.size(); ++k) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), order[k]);
    }
    for (int k = order.size() - 2; k >= 0; --k) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
      QCOMPARE(QApplication::focusWidget(), order[k]);
    }
    // Tab into an edit box selects its whole text.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(form().Edit2->selectedText(), QString("0.01"));
  }

  void defaultStart() {
    start();
    const QStringList boxes = {"0.654", "-4.999", "2.512",  "0.53", "-4.74",
                               "0.768", "5.024",  "12.864", "45000"};
    for (int k = calc::result_box::first; k < calc::result_box::first + calc::result_box::count;
         ++k) {
      QCOMPARE(form().edit(k)->text(), boxes[calc::result_box::index(k)]);
    }
    const QStringList lines = form().Memo1->lines();
    QCOMPARE(lines.size(), 850);
    QCOMPARE(lines.first(), QString("-0.2     -5.00299999999974"));
    QVERIFY(shown_.empty());
    QCOMPARE(pixelAt(form(), 0, 140), chart::clRed);
    // The points stay on the screen: showing them repaints without drawing the chart anew.
    QCoreApplication::processEvents();
    QCOMPARE(pixelAt(form(), 0, 140), chart::clRed);
    QCOMPARE(form().PaintBox1->grab().toImage().pixelColor(0, 140), QColor(255, 0, 0));
  }

  void errorsAreShownAndTheWindowGoesOn() {
    form().Edit4->setText("abc");
    start();
    QCOMPARE(shown_.size(), size_t(1));
    QCOMPARE(shown_[0].caption, app::applicationTitle());
    QCOMPARE(shown_[0].message, QString("'abc' は浮動小数点数ではありません."));
    QCOMPARE(form().Memo1->text(), QString());

    form().Edit4->setText("50000");
    form().Edit6->setText("0");
    start();
    QCOMPARE(shown_.size(), size_t(2));
    QCOMPARE(shown_[1].message, QString("0 による浮動小数点数除算."));
    QCOMPARE(form().state.n, 0.0);
    QVERIFY(form().isVisible());
  }

  void clearEmptiesChartBoxesAndListing() {
    form().Memo1->addLine("x");
    form().Edit8->setText("1");
    form().PaintBox1->setPixel(100, 100, chart::clRed);
    form().Button2->click();
    QCOMPARE(pixelAt(form(), 100, 100), chart::clWhite);
    QCOMPARE(pixelAt(form(), 312, 200), chart::clBlue);  // a second draw: the frame is blue
    for (int k = 8; k <= 16; ++k) QCOMPARE(form().edit(k)->text(), QString());
    QCOMPARE(form().Memo1->text(), QString());
    QCOMPARE(form().Edit1->text(), QString("0.5"));
  }

  void partialRepaintErasesOnlyThatPart() {
    start();
    // The curve's flat part runs along row 140; ask for the chart's columns 0 … 99 again.
    const QPoint topLeft = form().PaintBox1->mapTo(&form(), QPoint(0, 100));
    QExposeEvent expose(QRegion(QRect(topLeft, QSize(100, 100))));
    QCoreApplication::sendEvent(form().windowHandle(), &expose);
    for (int x = 0; x < 100; ++x) QVERIFY(pixelAt(form(), x, 140) != chart::clRed);
    QCOMPARE(pixelAt(form(), 93, 140), chart::clBlue);  // the grid, drawn again
    QCOMPARE(pixelAt(form(), 150, 140), chart::clRed);
    QCOMPARE(form().Memo1->lines().size(), 850);
  }

  void saveAsThroughTheDialog() {
    form().Memo1->addLine("-0.2     -5.00299999999974");
    form().Memo1->addLine("0.1     1");
    const QString first = folder_.filePath("listing");  // no extension, none added
    answerSaveDialog(first, nullptr, nullptr, "テキストファイル(*.txt)");
    form().N2->trigger();
    QCOMPARE(readFile(first), QByteArray("-0.2     -5.00299999999974\r\n0.1     1\r\n"));
    QCOMPARE(QString::fromStdString(form().state.SaveFileName), first);

    // The second use offers the first name and filter entry, and overwrites without asking.
    form().Memo1->setText(QString());
    QString offeredName, offeredFilter;
    answerSaveDialog(first, &offeredName, &offeredFilter);
    form().N2->trigger();
    QCOMPARE(offeredName, first);
    QCOMPARE(offeredFilter, QString("テキストファイル(*.txt)"));
    QCOMPARE(readFile(first), QByteArray());  // an empty listing gives zero bytes
    QVERIFY(shown_.empty());

    // The user's edits are saved, non-ASCII text in UTF-8; a typed break is CR LF.
    form().Memo1->setPlainText("電池\nend");
    answerSaveDialog(first);
    form().N2->trigger();
    QCOMPARE(readFile(first), QString("電池\r\nend").toUtf8());
  }

  void filterEntriesShowTheirFiles() {
    for (const char* name : {"a.cpp", "b.txt", "c.h", "d.c"}) {
      QFile file(folder_.filePath(name));
      QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QStringList entries, sourceFiles, textFiles, sourceFilesAgain;
    onNextModal([&](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      auto* combo = dialog->findChild<QComboBox*>("fileTypeCombo");
      for (int i = 0; i < combo->count(); ++i) entries << combo->itemText(i);
      dialog->setDirectory(folder_.path());
      auto* view = dialog->findChild<QAbstractItemView*>("listView");
      const auto visibleFiles = [&] {
        QStringList names;
        const QModelIndex root = view->rootIndex();
        for (int row = 0; row < view->model()->rowCount(root); ++row) {
          const QModelIndex index = view->model()->index(row, 0, root);
          if (index.flags() & Qt::ItemIsEnabled) names << index.data().toString();
        }
        names.sort();
        return names;
      };
      // The folder is read in the background: wait until it shows the expected list.
      (void)QTest::qWaitFor(
          [&] {
            return visibleFiles() == QStringList({"a.cpp", "c.h", "d.c"});
          },
          stateTimeoutMs);
      sourceFiles = visibleFiles();
      chooseEntry(combo, 1);
      (void)QTest::qWaitFor([&] { return visibleFiles() == QStringList({"b.txt"}); },
                            stateTimeoutMs);
      textFiles = visibleFiles();
      // Back to the entry of several patterns, which Qt alone would read as one that matches
      // nothing.
      chooseEntry(combo, 0);
      (void)QTest::qWaitFor(
          [&] {
            return visibleFiles() == QStringList({"a.cpp", "c.h", "d.c"});
          },
          stateTimeoutMs);
      sourceFilesAgain = visibleFiles();
      dialog->reject();
    });
    form().N2->trigger();
    QCOMPARE(entries, QStringList({"ソースファイル(*.cpp;*.c;*.h)", "テキストファイル(*.txt)"}));
    QCOMPARE(sourceFiles, QStringList({"a.cpp", "c.h", "d.c"}));
    QCOMPARE(textFiles, QStringList({"b.txt"}));
    QCOMPARE(sourceFilesAgain, QStringList({"a.cpp", "c.h", "d.c"}));
  }

  void qtsFileListModelIsFound() {
    // The one place that reaches into Qt's dialog by its private parts: a Qt release that
    // renames them breaks this test, not the filter entries silently.
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QVERIFY(app::fileListModel(dialog) != nullptr);
  }

  void labelsShowTheirWholeText() {
    for (QWidget* window : {static_cast<QWidget*>(&form()), static_cast<QWidget*>(about_.get())}) {
      const QList<QLabel*> labels = window->findChildren<QLabel*>();
      QVERIFY(labels.size() > 3);
      for (const QLabel* label : labels) {
        if (label->text().isEmpty()) continue;  // the About box's picture
        const QFontMetrics metrics(label->font());
        QVERIFY2(metrics.horizontalAdvance(label->text()) <= label->width() &&
                     metrics.height() <= label->height(),
                 qPrintable(label->text()));
      }
    }
  }

  void qtsOwnTextsAreJapanese() {
    QDialogButtonBox buttons(QDialogButtonBox::Save | QDialogButtonBox::Cancel);
    QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QString("キャンセル"));
    QCOMPARE(buttons.button(QDialogButtonBox::Save)->text(), QString("保存"));
    QCOMPARE(QCoreApplication::translate("QFileDialog", "File &name:"), QString("ファイル名(&N):"));
  }

  void menusAndMessageBoxesUseTheWindowFont() {
    QCOMPARE(QApplication::font().family(), qtchart::gothicFace);
    QCOMPARE(form().N1->font().family(), qtchart::gothicFace);
    QMessageBox box;
    QCOMPARE(box.font().family(), qtchart::gothicFace);
  }

  void defaultTextsUseTheLocalesSeparator() {
    // In a locale whose decimal separator is a comma, the defaults are numbers for START.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TForm1 window;
    QLocale::setDefault(QLocale::system());
    QCOMPARE(window.Edit1->text(), QString("0,5"));
    QCOMPARE(window.Edit2->text(), QString("0,01"));
    QCOMPARE(window.Edit5->text(), QString("1e-13"));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    window.Button1->click();
    QLocale::setDefault(QLocale::system());
    QVERIFY(shown_.empty());
    QCOMPARE(window.Memo1->lines().value(0), QString("-0,2     -5,00299999999974"));
  }

  void typedNameLeavesNoCompletionListBehind() {
    // Enter on a typed name that the name box offers as a completion confirms the dialog; the
    // completion list must not stay open and take the next click or key.
    // A folder the dialog has not shown yet, so that it reads it while the name is typed.
    QVERIFY(QDir(folder_.path()).mkpath("typed"));
    const QString name = folder_.filePath("typed/existing.txt");
    app::writeWholeFile(name, "old");
    // The text files' entry, so that the file list, and the completions with it, show the file.
    answerSaveDialog(name, nullptr, nullptr, "テキストファイル(*.txt)", NameEntry::Typed);
    form().N2->trigger();
    QCOMPARE(QApplication::activePopupWidget(), nullptr);
    QCOMPARE(readFile(name), QByteArray());  // the empty listing replaced it
  }

  void cancelWritesNothing() {
    const QString name = folder_.filePath("kept.txt");
    form().Memo1->addLine("a");
    answerSaveDialog(name);
    form().N2->trigger();
    form().Memo1->addLine("b");
    answerSaveDialog(QString());
    form().N2->trigger();
    QCOMPARE(readFile(name), QByteArray("a\r\n"));
    QCOMPARE(QString::fromStdString(form().state.SaveFileName), name);
    QVERIFY(shown_.empty());
  }

  void saveFailures() {
    form().Memo1->addLine("a line");
    const QString missing = folder_.filePath("no/such/folder/x.txt");
    // Root may write read-only files; a read-only attribute of sysfs refuses everyone.
    const QString readOnly =
        geteuid() == 0 ? "/sys/devices/system/cpu/online" : folder_.filePath("ro.txt");
    if (geteuid() == 0 && !QFile::exists(readOnly))
      QSKIP("no read-only file that root cannot write");
    if (geteuid() != 0) {
      QFile f(readOnly);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.close();
      f.setPermissions(QFileDevice::ReadOwner);
    }
    const struct {
      QString name, message;
    } cases[] = {
        {missing, "ファイル " + missing + " を作成できません."},
        {readOnly, "ファイル " + readOnly + " を作成できません."},
        {"/dev/full", "ストリームへの書き込みエラー."},
    };
    for (const auto& c : cases) {
      shown_.clear();
      answerSaveDialog(c.name);
      form().N2->trigger();
      QCOMPARE(shown_.size(), size_t(1));
      QCOMPARE(shown_[0].message, c.message);
      QCOMPARE(QString::fromStdString(form().state.SaveFileName), c.name);
      QCOMPARE(form().Memo1->lines(), QStringList{"a line"});
    }
  }

  void aSaveThatFailsPartWayKeepsTheFile() {
    const QString name = folder_.filePath("kept listing.txt");
    form().Memo1->addLine("0.1     1");
    answerSaveDialog(name);
    form().N2->trigger();
    const QByteArray saved = readFile(name);
    QCOMPARE(saved, QByteArray("0.1     1\r\n"));
    start();  // a longer listing, whose save the "disk" cuts short
    {
      const app::SaveFailureForTesting fullDisk(100);
      answerSaveDialog(name);
      form().N2->trigger();
    }
    QCOMPARE(shown_.size(), size_t(1));
    QCOMPARE(shown_[0].message, QString("ストリームへの書き込みエラー."));
    QCOMPARE(readFile(name), saved);
  }

  void theNameInTheBoxIsTheAnswer() {
    // Qt's dialog answers with the row chosen in its list, if any, and drops the row only when
    // the name box had the keyboard as its text changed. A row chosen, then another name put
    // into the box without the keyboard (dropped onto it, or typed by a test before the
    // window was active): the answer is the name the box shows.
    const QString chosen = folder_.filePath("chosen.txt");
    const QString boxed = folder_.filePath("boxed.txt");
    app::writeWholeFile(chosen, "old");
    app::TTypedNameDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);  // no question to answer
    dialog.setDirectory(folder_.path());
    auto* model = app::fileListModel(dialog);
    QVERIFY(QTest::qWaitFor([&] { return model->index(chosen).isValid(); }, stateTimeoutMs));
    auto* list = dialog.findChild<QAbstractItemView*>("listView");
    auto* proxy = list->model();
    const QModelIndex row = proxy->index(model->index(chosen).row(), 0, list->rootIndex());
    QCOMPARE(row.data().toString(), QString("chosen.txt"));
    list->selectionModel()->select(row,
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    dialog.findChild<QLineEdit*>("fileNameEdit")->setText(boxed);
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.selectedFiles(), QStringList{boxed});
  }

  void hostileFileNames() {
    form().Memo1->addLine("-0.2     -5.00299999999974");
    const QByteArray listing = "-0.2     -5.00299999999974\r\n";
    // Blanks and Japanese characters are just names.
    const QString spaced = folder_.filePath("my listing 電池 .txt");
    answerSaveDialog(spaced);
    form().N2->trigger();
    QCOMPARE(readFile(spaced), listing);
    // A name longer than the file system allows cannot be created, and says so.
    const QString tooLong = folder_.filePath(QString(300, u'x') + ".txt");
    answerSaveDialog(tooLong);
    form().N2->trigger();
    QCOMPARE(shown_.size(), size_t(1));
    QCOMPARE(shown_[0].message, "ファイル " + tooLong + " を作成できません.");
    QCOMPARE(form().Memo1->text().toUtf8(), listing);
  }

  void folderNameCannotBeCreated() {
    // The dialog itself opens a folder whose name is confirmed; the write refuses one too.
    try {
      app::writeWholeFile(folder_.path(), "x");
      QFAIL("no error");
    } catch (const app::FileCreateError& e) {
      QCOMPARE(QString::fromUtf8(e.what()), "ファイル " + folder_.path() + " を作成できません");
    }
  }

  void aboutBox() {
    form().About1->trigger();
    QVERIFY(about_->isVisible());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QSize outer = about_->size() + (form().frameGeometry().size() - form().size());
    QCOMPARE(about_->pos(),
             QPoint((screen.width() - outer.width()) / 2, (screen.height() - outer.height()) / 2));
    QCOMPARE(about_->size(), QSize(298, 209));
    QCOMPARE(about_->windowTitle(), QString("バージョン情報"));

    QTest::keyClick(about_.get(), Qt::Key_Escape);
    QVERIFY(about_->isVisible());
    QTest::keyClick(about_.get(), Qt::Key_Return);
    QVERIFY(!about_->isVisible());
    QVERIFY(form().isVisible());

    about_->move(40, 50);
    form().About1->trigger();
    QVERIFY(about_->isVisible());
    QCOMPARE(about_->pos(), QPoint(40, 50));
    about_->OKButton->click();
    QVERIFY(!about_->isVisible());
  }

  void exitWithTheAboutBoxOpenEndsTheProgram() {
    form().About1->trigger();
    QVERIFY(about_->isVisible());
    QTimer::singleShot(0, [this] { form().Exit1->trigger(); });
    QTimer guard;
    guard.setSingleShot(true);
    bool endedByExit = true;
    connect(&guard, &QTimer::timeout, [&] {
      endedByExit = false;
      QCoreApplication::exit(1);
    });
    guard.start(stateTimeoutMs);
    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY(endedByExit);
    QVERIFY(!form().isVisible());
  }

  void titleFromTheExecutable() {
    QCOMPARE(app::applicationTitle("/usr/bin/solariv"), QString("solariv"));
    QCOMPARE(app::applicationTitle("C:\\x\\SOLARIV.EXE"), QString("Solariv"));
    QCOMPARE(app::applicationTitle("My.Tool.exe"), QString("My"));
  }
};

QTEST_MAIN(WindowTest)
#include "window_test.moc"

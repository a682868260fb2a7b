// A long session: 200 START runs in one window. The listing keeps every line in order and
// Save As writes all of it.
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "app/main_window/form1.h"
#include "app/shared/application_setup.h"
#include "app/shared/exception_display.h"
#include "support/file_dialog_answer.h"

class LongSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    app::setUpApplication(*qApp);
    app::setExceptionPresenter([](const QString&, const QString& message) {
      QFAIL(qPrintable("unexpected error: " + message));
    });
  }

  void twoHundredStartsKeepTheWholeListing() {
    app::TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    constexpr qsizetype runs = 200, linesPerRun = 850;
    form.Button1->click();
    const QStringList firstRun = form.Memo1->lines();
    QCOMPARE(firstRun.size(), linesPerRun);
    for (qsizetype run = 1; run < runs; ++run) {
      form.Button1->click();
      QCoreApplication::processEvents();
    }
    const QStringList all = form.Memo1->lines();
    QCOMPARE(all.size(), runs * linesPerRun);
    for (qsizetype run = 0; run < runs; ++run) {
      // In order: every run appended its own lines after the earlier ones.
      QCOMPARE(all.mid(run * linesPerRun, linesPerRun), firstRun);
    }

    QTemporaryDir folder;
    const QString name = folder.filePath("session.txt");
    answerNextFileDialog(name);
    form.N2->trigger();
    QFile saved(name);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), (all.join("\r\n") + "\r\n").toUtf8());
  }
};

QTEST_MAIN(LongSessionTest)
#include "long_session_test.moc"

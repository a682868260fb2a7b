// The file writer every save goes through: a save happens whole or not at all.
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <optional>

#include "app/shared/file_writing.h"

namespace {

QByteArray contentOf(const QString& name) {
  QFile file(name);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void writeDirectly(const QString& name, const QByteArray& bytes) {
  QFile file(name);
  QVERIFY(file.open(QIODevice::WriteOnly));
  QCOMPARE(file.write(bytes), bytes.size());
}

enum class Outcome { written, createError, writeError };

/// What writeWholeFile did: written, or which of its two errors it threw.
Outcome save(const QString& name, const QByteArray& bytes) {
  try {
    app::writeWholeFile(name, bytes);
    return Outcome::written;
  } catch (const app::FileCreateError&) {
    return Outcome::createError;
  } catch (const app::StreamWriteError&) {
    return Outcome::writeError;
  }
}

}  // namespace

class FileWritingTest : public QObject {
  Q_OBJECT
  QTemporaryDir folder_;

 private slots:
  void replacesWholeFiles() {
    const QString name = folder_.filePath("listing.txt");
    QCOMPARE(save(name, "first\r\n"), Outcome::written);
    QCOMPARE(contentOf(name), QByteArray("first\r\n"));
    QCOMPARE(save(name, "2"), Outcome::written);  // shorter: nothing of the old stays
    QCOMPARE(contentOf(name), QByteArray("2"));
    QCOMPARE(save(name, ""), Outcome::written);
    QCOMPARE(QFileInfo(name).size(), 0);
    QCOMPARE(QDir(folder_.path()).entryList(QDir::Files), QStringList{"listing.txt"});
  }

  void keepsTheFilesPermissions() {
    const QString name = folder_.filePath("shared.txt");
    writeDirectly(name, "old");
    // Private to its owner, unlike a new file's default.
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const auto anyone = ownerOnly | QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                        QFileDevice::ReadOther | QFileDevice::WriteOther;
    QVERIFY(QFile::setPermissions(name, ownerOnly));
    QCOMPARE(save(name, "new"), Outcome::written);
    QCOMPARE(QFile::permissions(name) & anyone, ownerOnly);
  }

  void aFailedWriteLeavesTheOldFile_data() {
    QTest::addColumn<qint64>("bytesWritten");
    QTest::addColumn<bool>("existedBefore");
    const qint64 partWays[] = {0, 1, 4096, 9999};
    for (const qint64 k : partWays) {
      QTest::addRow("after %lld bytes, over a file", static_cast<long long>(k)) << k << true;
      QTest::addRow("after %lld bytes, a new name", static_cast<long long>(k)) << k << false;
    }
  }

  void aFailedWriteLeavesTheOldFile() {
    QFETCH(qint64, bytesWritten);
    QFETCH(bool, existedBefore);
    QTemporaryDir folder;
    const QString name = folder.filePath("data.csv");
    const QByteArray old = "V,I\r\n0,-5\r\n";
    if (existedBefore) writeDirectly(name, old);
    const QByteArray bytes(10000, 'x');
    {
      const app::SaveFailureForTesting fullDisk(bytesWritten);
      QCOMPARE(save(name, bytes), Outcome::writeError);
    }
    if (existedBefore)
      QCOMPARE(contentOf(name), old);
    else
      QVERIFY(!QFileInfo::exists(name));
    // No temporary is left beside it, and the next save works.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(),
             existedBefore ? 1 : 0);
    QCOMPARE(save(name, bytes), Outcome::written);
    QCOMPARE(contentOf(name), bytes);
  }

  void namesThatCannotBeSaved_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<Outcome>("outcome");
    QTest::addRow("missing folder") << folder_.filePath("no/such/x.txt") << Outcome::createError;
    QTest::addRow("a folder's name") << folder_.path() << Outcome::createError;
    QTest::addRow("too long") << folder_.filePath(QString(300, u'x')) << Outcome::createError;
    // A device is written in place, not replaced by a file; a full one says so.
    QTest::addRow("a full device") << QString("/dev/full") << Outcome::writeError;
    // Root may write read-only files; a read-only attribute of sysfs refuses everyone.
    if (geteuid() == 0 && QFileInfo::exists("/sys/devices/system/cpu/online"))
      QTest::addRow("read-only") << QString("/sys/devices/system/cpu/online")
                                 << Outcome::createError;
  }

  void namesThatCannotBeSaved() {
    QFETCH(QString, name);
    QFETCH(Outcome, outcome);
    QCOMPARE(save(name, "a line\r\n"), outcome);
    QVERIFY(QFileInfo(name).exists() ==
            (outcome == Outcome::writeError || name == folder_.path() || name.startsWith("/sys")));
    if (name == "/dev/full") QVERIFY(!QFileInfo(name).isFile());  // still the device
  }

  void aReadOnlyFileIsNotReplaced() {
    if (geteuid() == 0) QSKIP("root may write read-only files");
    const QString name = folder_.filePath("ro.txt");
    writeDirectly(name, "kept");
    QVERIFY(QFile::setPermissions(name, QFileDevice::ReadOwner));
    QCOMPARE(save(name, "new"), Outcome::createError);
    QCOMPARE(contentOf(name), QByteArray("kept"));
  }

  void theMessagesNameTheFile() {
    const QString missing = folder_.filePath("no/x.txt");
    try {
      app::writeWholeFile(missing, "x");
      QFAIL("no error");
    } catch (const app::FileCreateError& e) {
      QCOMPARE(QString::fromUtf8(e.what()), "ファイル " + missing + " を作成できません");
    }
    try {
      app::writeWholeFile("/dev/full", "x");
      QFAIL("no error");
    } catch (const app::StreamWriteError& e) {
      QCOMPARE(QString::fromUtf8(e.what()), QString("ストリームへの書き込みエラー"));
    }
  }
};

QTEST_GUILESS_MAIN(FileWritingTest)
#include "file_writing_test.moc"

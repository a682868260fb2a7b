#include "app/shared/file_writing.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <optional>

namespace app {

namespace {

/// Where a test has saves fail: the number of bytes written before the "disk" is full.
std::optional<qint64> failureAfter;

/// Writes `bytes` to `device`, stopping where a test asks; false when not all were written.
bool writeAll(QIODevice& device, const QByteArray& bytes) {
  const qint64 wanted = bytes.size();
  const qint64 allowed = failureAfter ? std::min(*failureAfter, wanted) : wanted;
  if (allowed > 0 && device.write(bytes.constData(), allowed) != allowed) return false;
  return allowed == wanted;
}

/// A device or a pipe: opened and written in place, unbuffered so that a short write shows
/// here and not in a flush at close.
void writeInPlace(const QString& fileName, const QByteArray& bytes) {
  QFile file(fileName);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
    throw FileCreateError(fileName);
  }
  if (!writeAll(file, bytes)) throw StreamWriteError();
}

}  // namespace

FileCreateError::FileCreateError(const QString& fileName)
    : calc::Error((QStringLiteral("ファイル ") + fileName + QStringLiteral(" を作成できません"))
                      .toStdString()) {}

StreamWriteError::StreamWriteError() : calc::Error("ストリームへの書き込みエラー") {}

void writeWholeFile(const QString& fileName, const QByteArray& bytes) {
  const QFileInfo info(fileName);
  if (info.exists() && !info.isFile() && !info.isDir()) return writeInPlace(fileName, bytes);
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly)) throw FileCreateError(fileName);
  if (!writeAll(file, bytes)) {
    file.cancelWriting();  // the temporary goes, the old file stays
    throw StreamWriteError();
  }
  if (!file.commit()) {
    // The bytes were written but could not take the file's name (too long for its folder,
    // say): that name cannot be created.
    if (file.error() == QFileDevice::RenameError) throw FileCreateError(fileName);
    throw StreamWriteError();
  }
}

SaveFailureForTesting::SaveFailureForTesting(qint64 bytesWritten) { failureAfter = bytesWritten; }

SaveFailureForTesting::~SaveFailureForTesting() { failureAfter.reset(); }

}  // namespace app

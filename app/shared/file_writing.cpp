#include "app/shared/file_writing.h"

#include <QFile>

namespace app {

FileCreateError::FileCreateError(const QString& fileName)
    : calc::Error((QStringLiteral("ファイル ") + fileName + QStringLiteral(" を作成できません"))
                      .toStdString()) {}

StreamWriteError::StreamWriteError() : calc::Error("ストリームへの書き込みエラー") {}

void writeWholeFile(const QString& fileName, const QByteArray& bytes) {
  QFile file(fileName);
  // Unbuffered, so that a short write shows here and not in a flush at close.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
    throw FileCreateError(fileName);
  }
  if (!bytes.isEmpty() && file.write(bytes) != bytes.size()) throw StreamWriteError();
}

}  // namespace app

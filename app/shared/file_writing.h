#pragma once

#include <QByteArray>
#include <QString>

#include "calc/errors.h"

namespace app {

/// The file cannot be created or truncated: "ファイル %s を作成できません" with its full name.
class FileCreateError : public calc::Error {
 public:
  explicit FileCreateError(const QString& fileName);
};

/// Fewer bytes than asked could be written (a full disk): "ストリームへの書き込みエラー".
class StreamWriteError : public calc::Error {
 public:
  StreamWriteError();
};

/// Creates `fileName` anew, or truncates it, writes `bytes` in one write and closes it.
/// Throws FileCreateError or StreamWriteError; after a failed write the file stays with what
/// was written.
void writeWholeFile(const QString& fileName, const QByteArray& bytes);

}  // namespace app

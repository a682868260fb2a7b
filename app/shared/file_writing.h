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

/// Replaces the file `fileName` by `bytes`, or creates it, so that a save either happens whole
/// or not at all: the bytes go to a temporary file in the same folder, which one rename puts in
/// the file's place. A save that fails at any point leaves the file as it was, byte for byte
/// (and no file where there was none).
///
/// A name that exists but is no regular file (a device such as /dev/full, a pipe) is written
/// directly, since a rename would replace the device itself.
///
/// Throws FileCreateError when the file (or its temporary) cannot be created: a missing folder,
/// a folder's name, a read-only file, a name too long. Throws StreamWriteError when the bytes
/// cannot all be written or the temporary cannot take the file's place.
void writeWholeFile(const QString& fileName, const QByteArray& bytes);

/// @brief For tests: while one lives, every save stops after `bytesWritten` bytes as a full
/// disk would, so that a test can show what a save that fails part-way leaves behind.
class SaveFailureForTesting {
 public:
  explicit SaveFailureForTesting(qint64 bytesWritten);
  ~SaveFailureForTesting();
  SaveFailureForTesting(const SaveFailureForTesting&) = delete;
  SaveFailureForTesting& operator=(const SaveFailureForTesting&) = delete;
};

}  // namespace app

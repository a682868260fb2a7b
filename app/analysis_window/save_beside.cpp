#include "app/analysis_window/save_beside.h"

#include <QDir>
#include <QFileInfo>

namespace app {

QString suggestedName(const QString& dataFile, const QString& ending) {
  if (dataFile.isEmpty()) return {};
  const QFileInfo data(dataFile);
  // completeBaseName: only the last suffix goes, so that "run.2.txt" keeps "run.2".
  return data.absoluteDir().filePath(data.completeBaseName() + ending);
}

}  // namespace app

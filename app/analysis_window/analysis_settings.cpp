/*
 * Keeps the analysis window's last folder, recent files and geometry under three "analysis/" keys
 * of QSettings, reading and writing each directly with no cache. fileOpened stores absolute paths,
 * so forgetFile removes only an entry given by the same full name.
 */
#include "app/analysis_window/analysis_settings.h"

#include <QFileInfo>

namespace app {
namespace {

const QString lastFolderKey = QStringLiteral("analysis/lastFolder");
const QString recentFilesKey = QStringLiteral("analysis/recentFiles");
const QString geometryKey = QStringLiteral("analysis/geometry");

}  // namespace

// Removing before prepending keeps each name once. For example, {"a","c","b"} with "b" and count 2
// becomes {"b","a","c"}, then {"b","a"}. A count of zero or less empties the list.
QStringList withRecentFile(QStringList recent, const QString& file, int count) {
  recent.removeAll(file);
  recent.prepend(file);
  while (recent.size() > count) recent.removeLast();
  return recent;
}

QString AnalysisSettings::lastFolder() const { return settings_.value(lastFolderKey).toString(); }

QStringList AnalysisSettings::recentFiles() const {
  return settings_.value(recentFilesKey).toStringList();
}

QByteArray AnalysisSettings::windowGeometry() const {
  return settings_.value(geometryKey).toByteArray();
}

void AnalysisSettings::fileOpened(const QString& fileName) {
  const QFileInfo file(fileName);
  // Absolute names let a file opened by a relative name replace its earlier entry.
  settings_.setValue(lastFolderKey, file.absolutePath());
  settings_.setValue(recentFilesKey,
                     withRecentFile(recentFiles(), file.absoluteFilePath(), recentCount));
}

void AnalysisSettings::forgetFile(const QString& fileName) {
  QStringList recent = recentFiles();
  recent.removeAll(fileName);
  settings_.setValue(recentFilesKey, recent);
}

void AnalysisSettings::setWindowGeometry(const QByteArray& geometry) {
  settings_.setValue(geometryKey, geometry);
}

}  // namespace app

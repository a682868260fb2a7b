#pragma once

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QStringList>

namespace app {

/// `recent` with `file` put first, once, and at most `count` names kept: the recent files'
/// list after `file` is opened.
///   withRecentFile({"b", "a"}, "a", 8) -> {"a", "b"}    withRecentFile({"a", "b"}, "c", 2) ->
///   {"c", "a"}
QStringList withRecentFile(QStringList recent, const QString& file, int count);

/// @brief What the analysis window keeps from one run to the next, in the user's settings of
/// the program ("solariv/solariv" in QSettings' native place, so that tests can move it with
/// QSettings::setPath): the folder of the last curve opened, the recent curve files, and the
/// window's place and size.
class AnalysisSettings {
 public:
  /// How many recent files are kept.
  static constexpr int recentCount = 8;

  QString lastFolder() const;
  QStringList recentFiles() const;  ///< newest first, as full names
  QByteArray windowGeometry() const;

  /// A curve file opened: its folder becomes the last, and it goes first among the recent.
  void fileOpened(const QString& fileName);
  /// A recent file that cannot be opened any more leaves the list.
  void forgetFile(const QString& fileName);
  void setWindowGeometry(const QByteArray& geometry);

 private:
  QSettings settings_{QStringLiteral("solariv"), QStringLiteral("solariv")};
};

}  // namespace app

#pragma once

#include <QFileDialog>
#include <QFileSystemModel>
#include <QString>
#include <QStringList>

#include "app/shared/name_only_icon_provider.h"
#include "app/shared/typed_name_dialog.h"

namespace app {

/// @brief The Save As dialog, which remembers the last confirmed file name and filter entry.
///
/// Always Qt's own dialog, never the desktop's native one, so that it behaves the same on
/// every desktop and tests can drive it. No default extension, no overwrite question.
class TSaveDialog {
 public:
  /// `filter` is "text|patterns|text|patterns…" with patterns separated by ";".
  TSaveDialog(QWidget* parent, const QString& filter);

  /// Shows the dialog modally; true when the user confirmed a file name.
  bool Execute();

  /// The full name confirmed last ("" before any).
  QString FileName() const { return fileName_; }

 private:
  void applyFilterEntry(int index);

  NameOnlyIconProvider iconProvider_;  ///< outlives the dialog, which uses it
  TTypedNameDialog dialog_;
  QStringList entries_;          ///< the texts shown
  QList<QStringList> patterns_;  ///< each entry's patterns
  QString fileName_;
  int filterIndex_ = 1;  ///< the entry chosen at the last confirmed use, counted from 1
};

/// The model behind the file list of Qt's own dialog. Qt offers no public way to set the
/// patterns it filters with other than its own parse of the entry texts, so this finds the
/// dialog's private child; a test fails should a Qt release rename or remove it.
QFileSystemModel* fileListModel(QFileDialog& dialog);

}  // namespace app

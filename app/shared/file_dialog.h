#pragma once

#include <QFileDialog>
#include <QString>
#include <QStringList>

#include "app/shared/name_only_icon_provider.h"
#include "app/shared/typed_name_dialog.h"

namespace app {

/// @brief Qt's own dialog (never the desktop's) for opening or saving one file; it keeps its
/// folder and its filter from one use to the next.
///
/// `filters` are Qt's "text (*.a *.b)" entries. Saving asks before replacing a file, and gives a
/// name typed without a suffix the first suffix of the chosen entry.
class TFileDialog {
 public:
  TFileDialog(QWidget* parent, QFileDialog::AcceptMode mode, const QStringList& filters);

  /// Shows the dialog modally: the chosen file's full name, or "" when the user cancelled.
  QString Execute();

  QFileDialog& dialog() { return dialog_; }

 private:
  void useSuffixOf(const QString& filter);

  NameOnlyIconProvider iconProvider_;  ///< outlives the dialog, which uses it
  TTypedNameDialog dialog_;
};

/// Closes the completion list of a dialog's name box that is still open after the dialog: Enter
/// on a completed name confirms the dialog and leaves the list grabbing the mouse and keyboard,
/// so that the next click or key would go to it.
void closeLeftoverPopups();

}  // namespace app

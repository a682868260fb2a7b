#include "app/shared/typed_name_dialog.h"

#include <unistd.h>
#include <QAbstractItemView>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLineEdit>

namespace app {

namespace {

/// True for a name that does not exist and is longer than its folder's file system allows.
bool tooLongForItsFolder(const QString& fileName) {
  const QFileInfo info(fileName);
  const long longest = pathconf(QFile::encodeName(info.path()).constData(), _PC_NAME_MAX);
  return !info.exists() && longest >= 0 && info.fileName().size() > longest;
}

}  // namespace

void TTypedNameDialog::accept() {
  auto* nameBox = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  auto* fileList = findChild<QAbstractItemView*>(QStringLiteral("listView"));
  if (nameBox && fileList && fileList->selectionModel() && !nameBox->text().trimmed().isEmpty()) {
    // The list and the detail view share this selection; without it Qt reads the name box.
    const QString typed = nameBox->text();
    fileList->selectionModel()->clearSelection();
    if (nameBox->text() != typed) nameBox->setText(typed);
  }
  if (acceptMode() == AcceptSave) {
    const QStringList chosen = selectedFiles();
    if (chosen.size() == 1 && tooLongForItsFolder(chosen.first())) {
      QDialog::accept();  // NOLINT(bugprone-parent-virtual-call): past Qt's silent refusal
      return;
    }
  }
  QFileDialog::accept();
}

}  // namespace app

#include "app/shared/file_dialog.h"

#include <QApplication>
#include <QRegularExpression>

namespace app {

TFileDialog::TFileDialog(QWidget* parent, QFileDialog::AcceptMode mode, const QStringList& filters)
    : dialog_(parent) {
  dialog_.setOption(QFileDialog::DontUseNativeDialog);
  dialog_.setAcceptMode(mode);
  dialog_.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                      : QFileDialog::AnyFile);
  dialog_.setIconProvider(&iconProvider_);
  dialog_.setSizeGripEnabled(true);
  dialog_.setNameFilters(filters);
  if (mode == QFileDialog::AcceptSave) {
    useSuffixOf(filters.value(0));
    QObject::connect(&dialog_, &QFileDialog::filterSelected, &dialog_,
                     [this](const QString& filter) { useSuffixOf(filter); });
  }
}

void TFileDialog::useSuffixOf(const QString& filter) {
  static const QRegularExpression firstSuffix(QStringLiteral(R"(\(\*\.(\w+))"));
  dialog_.setDefaultSuffix(firstSuffix.match(filter).captured(1));
}

void closeLeftoverPopups() {
  while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
}

QString TFileDialog::Execute() {
  const int answer = dialog_.exec();
  closeLeftoverPopups();
  if (answer != QDialog::Accepted) return {};
  const QStringList chosen = dialog_.selectedFiles();
  return chosen.isEmpty() ? QString() : chosen.first();
}

}  // namespace app

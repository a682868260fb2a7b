#include "app/main_window/save_dialog.h"

#include "app/shared/file_dialog.h"

namespace app {

TSaveDialog::TSaveDialog(QWidget* parent, const QString& filter) : dialog_(parent) {
  const QStringList parts = filter.split(u'|');
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    entries_ << parts[i];
    patterns_ << parts[i + 1].split(u';', Qt::SkipEmptyParts);
  }
  dialog_.setOption(QFileDialog::DontUseNativeDialog);
  dialog_.setOption(QFileDialog::DontConfirmOverwrite);
  dialog_.setAcceptMode(QFileDialog::AcceptSave);
  dialog_.setFileMode(QFileDialog::AnyFile);
  dialog_.setSizeGripEnabled(true);
  dialog_.setIconProvider(&iconProvider_);
  dialog_.setNameFilters(entries_);
  // Qt reads the patterns of a shown text split at blanks, so "*.cpp;*.c;*.h" would be one
  // pattern that matches nothing. The file list gets the entry's own patterns instead, queued
  // so that they replace the ones the dialog sets on the same change.
  QObject::connect(
      &dialog_, &QFileDialog::filterSelected, &dialog_,
      [this](const QString& entry) { applyFilterEntry(int(entries_.indexOf(entry)) + 1); },
      Qt::QueuedConnection);
}

QFileSystemModel* fileListModel(QFileDialog& dialog) {
  return dialog.findChild<QFileSystemModel*>();
}

void TSaveDialog::applyFilterEntry(int index) {
  if (index < 1 || index > patterns_.size()) return;
  if (QFileSystemModel* model = fileListModel(dialog_)) model->setNameFilters(patterns_[index - 1]);
}

bool TSaveDialog::Execute() {
  dialog_.selectNameFilter(entries_.value(filterIndex_ - 1));
  applyFilterEntry(filterIndex_);
  dialog_.selectFile(fileName_);  // the last confirmed name, or none before the first
  const int answer = dialog_.exec();
  closeLeftoverPopups();
  if (answer != QDialog::Accepted) return false;
  const QStringList chosen = dialog_.selectedFiles();
  if (chosen.isEmpty() || chosen.first().isEmpty()) return false;
  fileName_ = chosen.first();
  filterIndex_ = int(entries_.indexOf(dialog_.selectedNameFilter())) + 1;
  if (filterIndex_ < 1) filterIndex_ = 1;
  return true;
}

}  // namespace app

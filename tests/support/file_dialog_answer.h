#pragma once

#include <QAbstractItemView>
#include <QCompleter>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QtTest>
#include <functional>

#include "support/next_modal.h"

/// How a window test puts a name into a file dialog's name box.
enum class NameEntry {
  Put,    ///< the whole name at once, as a paste puts it: the completion list takes no part
  Typed,  ///< key by key in the name's folder, so that the name box offers its completions
};

namespace detail {

/// Fails the running test with `why` and reports false, for the steps below.
inline bool failAnswer(const char* why) {
  QTest::qFail(why, __FILE__, __LINE__);
  return false;
}

/// Answers `dialog` with `name` (or cancels it when `name` is empty); false when a state the
/// answer needs never came, which has failed the test.
inline bool answerFileDialog(QFileDialog& dialog, const QString& name, NameEntry entry) {
  if (name.isEmpty()) {
    dialog.reject();
    return true;
  }
  auto* nameBox = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  if (!nameBox) return failAnswer("the file dialog has no name box");
  // As a user: the dialog is the active window and the name box has the keyboard focus.
  dialog.activateWindow();
  if (!QTest::qWaitForWindowActive(&dialog, stateTimeoutMs))
    return failAnswer("the file dialog never became the active window");
  nameBox->setFocus(Qt::MouseFocusReason);
  if (!QTest::qWaitFor([&] { return nameBox->hasFocus(); }, stateTimeoutMs))
    return failAnswer("the file dialog's name box never took the focus");
  // Typed as a user types: in the name's folder, its name alone.
  QString text = name;
  if (entry == NameEntry::Typed) {
    const QFileInfo file(name);
    dialog.setDirectory(file.absolutePath());
    text = file.fileName();
    nameBox->clear();
    QTest::keyClicks(nameBox, text);
    // The list fills from a thread that reads the folder: wait until it offers the name, so
    // that Enter meets it open, as it does a user who types fast.
    QAbstractItemView* list = nameBox->completer() ? nameBox->completer()->popup() : nullptr;
    if (!list || !QTest::qWaitFor([&] { return list->isVisible(); }, stateTimeoutMs))
      return failAnswer("the name box never offered the typed name as a completion");
  } else {
    nameBox->setText(name);
  }
  if (nameBox->text() != text) return failAnswer("the name box does not hold the name given");
  QTest::keyClick(nameBox, Qt::Key_Return);
  // Where the completion list was open with a row chosen, that Enter completed the name (to
  // itself: the whole name was typed) and a user presses it again to confirm.
  if (entry == NameEntry::Typed && dialog.isVisible() && nameBox->text() == text)
    QTest::keyClick(nameBox, Qt::Key_Return);
  return QTest::qWaitFor([&] { return !dialog.isVisible(); }, stateTimeoutMs) ||
         failAnswer("the file dialog stayed open after Enter");
}

}  // namespace detail

/// Answers the next modal file dialog as a user does: once it is the active window with the
/// keyboard in its name box, `name` goes into the box (see NameEntry) and Enter confirms it; an
/// empty `name` cancels. `first`, when given, runs on the shown dialog before that (to read what
/// it offers or choose a filter entry). Every wait is for a state, bounded by stateTimeoutMs;
/// a state that never comes fails the test and closes the dialog, so that the test goes on.
inline void answerNextFileDialog(const QString& name, NameEntry entry = NameEntry::Put,
                                 const std::function<void(QFileDialog&)>& first = {}) {
  onNextModal([=](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    if (!dialog) {
      detail::failAnswer("the next modal window is not a file dialog");
      modal->close();
      return;
    }
    if (first) first(*dialog);
    if (dialog->isVisible() && !detail::answerFileDialog(*dialog, name, entry) &&
        dialog->isVisible())
      dialog->reject();
  });
}

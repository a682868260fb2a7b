#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

/// The longest a window test waits for a state (a dialog shown, a model loaded, a fit
/// delivered) before it fails. Far beyond what any state takes on a loaded machine: a bound
/// against hanging, not a time the test relies on.
constexpr int stateTimeoutMs = 60000;

/// Runs `action` on the modal dialog that opens next, once it is shown: a window test answers
/// a dialog that the handler under test runs modally.
inline void onNextModal(const std::function<void(QWidget*)>& action) {
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [poll, action] {
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible()) {
      poll->stop();
      poll->deleteLater();
      action(modal);
    }
  });
  poll->start(10);
}

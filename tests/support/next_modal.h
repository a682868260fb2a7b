#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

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

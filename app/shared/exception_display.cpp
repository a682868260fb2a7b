#include "app/shared/exception_display.h"

#include <QApplication>
#include <QMessageBox>

#include "app/shared/application_title.h"
#include "calc/errors.h"

namespace app {
namespace {

ExceptionPresenter& presenter() {
  static ExceptionPresenter current = showErrorBox;
  return current;
}

}  // namespace

void showErrorBox(const QString& caption, const QString& message) {
  QMessageBox box(QMessageBox::Critical, caption, message, QMessageBox::Ok,
                  QApplication::activeWindow());
  box.exec();
}

ExceptionPresenter setExceptionPresenter(ExceptionPresenter replacement) {
  ExceptionPresenter previous = std::move(presenter());
  presenter() = std::move(replacement);
  return previous;
}

void showException(const char* message) {
  try {
    presenter()(applicationTitle(), QString::fromStdString(calc::displayText(message)));
  } catch (...) {
    // Showing an error must not throw into Qt's event code; nothing more can be shown here.
  }
}

}  // namespace app

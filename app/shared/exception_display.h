#pragma once

#include <QString>
#include <exception>
#include <functional>

/// @brief The one place where an error of a handler reaches the user.
///
/// Every handler of the program runs inside guarded(): an exception ends the handler where it
/// arises, is shown here, and never passes into Qt's event code. What the handler did before
/// stays done, and the event loop goes on.
namespace app {

/// Shows `caption` and `message` to the user and returns when they have seen it.
using ExceptionPresenter = std::function<void(const QString& caption, const QString& message)>;

/// The modal error box: error icon, OK, captioned with the application title.
void showErrorBox(const QString& caption, const QString& message);

/// Replaces the presenter (the error box by default), for tests; returns the previous one.
ExceptionPresenter setExceptionPresenter(ExceptionPresenter presenter);

/// Shows a message (UTF-8) as the error display does: with a "." after a final letter, digit
/// or Japanese character, captioned with the application title.
void showException(const char* message);

/// Runs `handler`; an exception it throws is shown by showException.
template <class Handler>
void guarded(Handler&& handler) noexcept {
  try {
    handler();
  } catch (const std::exception& e) {
    showException(e.what());
  } catch (...) {
    showException("不明な例外");
  }
}

}  // namespace app

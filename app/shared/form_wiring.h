#pragma once

#include <QObject>
#include <QWidget>
#include <initializer_list>

#include "app/shared/exception_display.h"

/// @brief How a form connects its controls: each event to one handler, run inside guarded().
namespace app {

/// Runs `(form->*handler)(control)` on each emission of `control`'s `signal`, inside guarded(),
/// for as long as the form lives.
template <class Form, class Control, class Signal>
void bindHandler(Form* form, Control* control, Signal signal, void (Form::*handler)(QObject*)) {
  QObject::connect(control, signal, form, [form, control, handler] {
    guarded([form, control, handler] { (form->*handler)(control); });
  });
}

/// Tab and Shift+Tab go through `controls` in this order.
inline void setTabChain(std::initializer_list<QWidget*> controls) {
  QWidget* const* first = controls.begin();
  for (std::size_t k = 0; k + 1 < controls.size(); ++k)
    QWidget::setTabOrder(first[k], first[k + 1]);
}

}  // namespace app

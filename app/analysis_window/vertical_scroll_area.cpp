#include "app/analysis_window/vertical_scroll_area.h"

#include <QEvent>
#include <QScrollBar>
#include <algorithm>

namespace app {

VerticalScrollArea::VerticalScrollArea(QWidget* content, QWidget* parent) : QScrollArea(parent) {
  setWidget(content);
  setWidgetResizable(true);
  content->installEventFilter(this);
}

int VerticalScrollArea::besideContent() const {
  return verticalScrollBar()->sizeHint().width() + 2 * frameWidth();
}

QSize VerticalScrollArea::minimumSizeHint() const {
  const QWidget* content = widget();
  const int least = content->minimumSizeHint().expandedTo(content->minimumSize()).width();
  return {least + besideContent(), QScrollArea::minimumSizeHint().height()};
}

QSize VerticalScrollArea::sizeHint() const {
  return {std::max(widget()->sizeHint().width() + besideContent(), minimumSizeHint().width()),
          QScrollArea::sizeHint().height()};
}

bool VerticalScrollArea::eventFilter(QObject* watched, QEvent* event) {
  // The content's layout asks to be laid out again when a widget in it changes its size
  // hints: the area's hints, made of the content's, change with them.
  if (watched == widget() && event->type() == QEvent::LayoutRequest) updateGeometry();
  return QScrollArea::eventFilter(watched, event);
}

}  // namespace app

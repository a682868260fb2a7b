#include "app/analysis_window/wrapping_row_layout.h"

#include <QStyle>
#include <QWidget>
#include <algorithm>

namespace app {

// The layout owns its items (a widget's item, not the widget; a child layout whole).
WrappingRowLayout::~WrappingRowLayout() { qDeleteAll(items_); }

void WrappingRowLayout::addLayout(QLayout* layout) {
  addChildLayout(layout);
  addItem(layout);
}

void WrappingRowLayout::addItem(QLayoutItem* item) { items_.append(item); }

int WrappingRowLayout::count() const { return int(items_.size()); }

QLayoutItem* WrappingRowLayout::itemAt(int index) const {
  return index >= 0 && index < count() ? items_[index] : nullptr;
}

QLayoutItem* WrappingRowLayout::takeAt(int index) {
  return index >= 0 && index < count() ? items_.takeAt(index) : nullptr;
}

int WrappingRowLayout::gap() const {
  // The spacing set, else the style's, as a box layout beside it takes it.
  if (const int set = spacing(); set >= 0) return set;
  const QWidget* parent = parentWidget();
  return parent ? parent->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, parent)
                : 0;
}

int WrappingRowLayout::heightForWidth(int width) const {
  return arrange(QRect(0, 0, width, 0), false);
}

QSize WrappingRowLayout::sizeHint() const {
  int width = 0, height = 0, shown = 0;
  for (const QLayoutItem* item : items_) {
    if (item->isEmpty()) continue;
    const QSize wished = item->sizeHint();
    width += wished.width();
    height = std::max(height, wished.height());
    ++shown;
  }
  const QMargins margins = contentsMargins();
  return QSize(width + gap() * std::max(0, shown - 1), height) +
         QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize WrappingRowLayout::minimumSize() const {
  int width = 0;
  for (const QLayoutItem* item : items_)
    if (!item->isEmpty()) width = std::max(width, item->sizeHint().width());
  const QMargins margins = contentsMargins();
  width += margins.left() + margins.right();
  return {width, heightForWidth(width)};
}

void WrappingRowLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  arrange(rect, true);
}

int WrappingRowLayout::arrange(const QRect& rect, bool place) const {
  const QRect area = rect.marginsRemoved(contentsMargins());
  const int spacing = gap();
  int top = area.top(), lineHeight = 0, x = area.left();
  // The controls of the line being filled; placed once its height is known.
  QList<QLayoutItem*> line;
  const auto endLine = [&] {
    if (place) {
      int left = area.left();
      for (QLayoutItem* item : line) {
        const QSize wished = item->sizeHint();
        const int width = std::min(wished.width(), area.width());
        item->setGeometry(
            QRect(left, top + (lineHeight - wished.height()) / 2, width, wished.height()));
        left += width + spacing;
      }
    }
    line.clear();
  };
  for (QLayoutItem* item : items_) {
    if (item->isEmpty()) continue;
    const QSize wished = item->sizeHint();
    if (!line.isEmpty() && x + wished.width() > area.right() + 1) {
      endLine();
      top += lineHeight + spacing;
      lineHeight = 0;
      x = area.left();
    }
    line.append(item);
    x += wished.width() + spacing;
    lineHeight = std::max(lineHeight, wished.height());
  }
  endLine();
  const QMargins margins = contentsMargins();
  return top + lineHeight - rect.top() + margins.bottom();
}

}  // namespace app

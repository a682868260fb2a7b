#pragma once

#include <QLayout>
#include <QList>

namespace app {

/// @brief A row of controls that wraps onto further lines where it is narrower than they are.
///
/// The controls keep their order and their wished sizes, from the left; each line is as high
/// as its highest control, the others centred in it. The analysis window's two rows of boxes
/// under the chart are two of these: beside a side panel as wide as its figures, the chart
/// keeps the rest of a small screen, its rows taking two lines each where one is too narrow.
/// A nested layout (a label and its combo box) stays together on one line.
class WrappingRowLayout : public QLayout {
 public:
  WrappingRowLayout() = default;
  ~WrappingRowLayout() override;

  /// Puts `layout`, which the row then owns, after the controls added so far, as one piece.
  void addLayout(QLayout* layout);

  void addItem(QLayoutItem* item) override;
  int count() const override;
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override { return {}; }

  bool hasHeightForWidth() const override { return true; }
  /// The height of the lines the controls take at `width`.
  int heightForWidth(int width) const override;
  /// All on one line.
  QSize sizeHint() const override;
  /// As wide as the widest control, each then on a line of its own.
  QSize minimumSize() const override;
  void setGeometry(const QRect& rect) override;

 private:
  /// Lays the controls out within `rect`, placing them only when `place` is set; returns the
  /// height they take.
  int arrange(const QRect& rect, bool place) const;
  /// The gap between two controls, and between two lines [px].
  int gap() const;

  QList<QLayoutItem*> items_;
};

}  // namespace app

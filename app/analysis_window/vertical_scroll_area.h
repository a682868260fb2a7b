#pragma once

#include <QScrollArea>

namespace app {

/// @brief A scroll area that scrolls its content up and down only: it asks the layout it
/// stands in for the content's own width, and room for the vertical scroll bar beside it.
///
/// The analysis window's side panel is one: its figures table widens to the texts it shows (a
/// fit's 実測 column is the widest), and the panel follows at once, the plot beside it
/// yielding, so that no column and no control is cut at the right or reached only by
/// scrolling sideways. Its height is whatever the window gives it: lower than the content,
/// the vertical scroll bar shows.
class VerticalScrollArea : public QScrollArea {
 public:
  /// Shows `content`, which the area owns, as wide as the area's viewport.
  VerticalScrollArea(QWidget* content, QWidget* parent);

  /// The content's least width and the vertical scroll bar's, and the height of the area's
  /// own least size.
  QSize minimumSizeHint() const override;
  /// The content's wished width and the vertical scroll bar's, at the area's own height.
  QSize sizeHint() const override;

 protected:
  /// Follows the content's layout: a changed least width changes the area's.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  /// The width beside the content: the frame and the vertical scroll bar [px].
  int besideContent() const;
};

}  // namespace app

#include "app/analysis_window/window_placement.h"

#include <algorithm>

namespace app {

QPoint besideMainWindow(const QRect& main, QSize size, const QRect& screen) {
  const int roomRight = screen.right() + 1 - (main.right() + 1);
  const int roomLeft = main.left() - screen.left();
  int x;
  if (size.width() <= roomRight)
    x = main.right() + 1;
  else if (size.width() <= roomLeft)
    x = main.left() - size.width();
  else
    x = roomRight >= roomLeft ? screen.right() + 1 - size.width() : screen.left();
  int y = main.top();
  // On the screen, its top-left corner first where the window is larger than the screen.
  x = std::max(std::min(x, screen.right() + 1 - size.width()), screen.left());
  y = std::max(std::min(y, screen.bottom() + 1 - size.height()), screen.top());
  return {x, y};
}

QSize withinScreen(QSize wished, const QRect& screen) {
  return wished.boundedTo(screen.size() - frameRoom);
}

}  // namespace app

#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace app {

/// Where the top-left corner of a window of frame size `size` goes beside the main window's
/// frame `main` on the screen's available area `screen`: right of it where it fits, else left of
/// it, else against the screen's edge on the side with more room (covering as little of the main
/// window as the screen allows); level with the main window's top, and always on the screen.
///   besideMainWindow({0, 0, 600, 500}, {700, 500}, {0, 0, 1920, 1080})  -> (600, 0)
///   besideMainWindow({1200, 0, 600, 500}, {700, 500}, {0, 0, 1920, 1080}) -> (500, 0)
QPoint besideMainWindow(const QRect& main, QSize size, const QRect& screen);

}  // namespace app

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

/// Room for a window's frame around its client area, while the window system has not told it
/// yet (before the window is first shown): 16 px across, 40 px for the title bar and borders.
inline constexpr QSize frameRoom{16, 40};

/// The size of a window that would be `wished` on the screen's available area `screen`: no
/// larger than the area less frameRoom.
///   withinScreen({1100, 900}, {0, 0, 1024, 768})  -> 1008 × 728
///   withinScreen({1100, 900}, {0, 0, 1600, 1000}) -> 1100 × 900
QSize withinScreen(QSize wished, const QRect& screen);

}  // namespace app

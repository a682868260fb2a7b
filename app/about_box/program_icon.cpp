#include "app/about_box/program_icon.h"

#include <cmath>

namespace app {

QImage programIcon() {
  // Index: 0 sky, 1 sun, 2 sun rim, 3 cell, 4 cell grid, 5 curve, 6 frame.
  QImage image(32, 32, QImage::Format_Indexed8);
  image.setColorCount(16);
  const QRgb palette[16] = {
      qRgb(192, 224, 255), qRgb(255, 224, 0), qRgb(255, 160, 0), qRgb(0, 0, 160),
      qRgb(96, 128, 255),  qRgb(255, 0, 0),   qRgb(0, 0, 0),     qRgb(255, 255, 255),
      qRgb(128, 128, 128), qRgb(0, 128, 0),   qRgb(0, 255, 0),   qRgb(128, 0, 0),
      qRgb(128, 128, 0),   qRgb(0, 128, 128), qRgb(128, 0, 128), qRgb(192, 192, 192)};
  for (int i = 0; i < 16; ++i) image.setColor(i, palette[i]);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      int index = 0;
      const double sun = std::hypot(x - 23.5, y - 7.5);
      if (sun < 5)
        index = 1;
      else if (sun < 6.2)
        index = 2;
      if (y >= 15 && y <= 30 && x >= 2 && x <= 29) {
        const bool grid = (x - 2) % 7 == 0 || (y - 15) % 5 == 0;
        index = grid ? 4 : 3;
        if (x == 2 || x == 29 || y == 15 || y == 30) index = 6;
      }
      image.setPixel(x, y, uint(index));
    }
  }
  // An I-V curve across the cell: flat, then falling steeply near the open-circuit voltage.
  for (int x = 4; x <= 27; ++x) {
    const int y = 18 + int(std::lround(10 * std::pow((x - 4) / 23.0, 6)));
    image.setPixel(x, std::min(y, 29), 5u);
  }
  return image;
}

}  // namespace app

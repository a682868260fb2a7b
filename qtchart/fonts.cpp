#include "qtchart/fonts.h"

namespace qtchart {

void registerFontSubstitutes() {
  QFont::insertSubstitution(gothicFace, QStringLiteral("IPAPGothic"));
  QFont::insertSubstitution(minchoFace, QStringLiteral("IPAPMincho"));
}

QFont gothic(int pixelHeight, bool bold) {
  QFont font(gothicFace);
  font.setPixelSize(pixelHeight);
  font.setBold(bold);
  return font;
}

QFont mincho(int pixelHeight) {
  QFont font(minchoFace);
  font.setPixelSize(pixelHeight);
  return font;
}

}  // namespace qtchart

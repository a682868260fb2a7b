#pragma once

#include <QFont>

/// @brief The window's two faces, asked for by their design names.
///
/// Where the desktop lacks them, registerFontSubstitutes() lets the IPA P faces stand in.
namespace qtchart {

inline const QString gothicFace = QStringLiteral("ＭＳ Ｐゴシック");
inline const QString minchoFace = QStringLiteral("ＭＳ Ｐ明朝");

/// Registers IPA P Gothic and IPA P Mincho as substitutes for the design's faces. Call once,
/// after the application object exists and before any window is made.
void registerFontSubstitutes();

/// The face at a character height in pixels: gothic(12) is the window font.
QFont gothic(int pixelHeight, bool bold = false);
QFont mincho(int pixelHeight);

}  // namespace qtchart

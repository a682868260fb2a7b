#pragma once

#include <QImage>

namespace app {

/// The program's picture: a 32 × 32, 16-colour image of a sun above a blue solar cell with its
/// red I-V curve. Shown in the About box and used as the application icon.
QImage programIcon();

}  // namespace app

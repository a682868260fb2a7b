#pragma once

#include <QApplication>

namespace app {

/// @brief What start-up does to the application object before the first window: the font
/// substitutions for the design's faces, the window font as the application's (so that menus,
/// message boxes and Qt's dialogs use the same face as the windows), Qt's own Japanese texts
/// for its standard dialogs and buttons, and the program's icon.
void setUpApplication(QApplication& application);

/// Loads Qt's Japanese translation (qtbase_ja.qm from Qt's translations folder) into
/// `application`; false when it is not installed, and Qt's texts stay English.
bool installQtJapanese(QApplication& application);

}  // namespace app

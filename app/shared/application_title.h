#pragma once

#include <QString>

namespace app {

/// The application's title, made from the executable's path: the file name without folder,
/// cut at its first ".", every character after the first in lower case.
///   applicationTitle("/usr/bin/solariv") -> "solariv"
///   applicationTitle("C:/x/SOLARIV.EXE") -> "Solariv"    applicationTitle("a.b.c") -> "a"
QString applicationTitle(const QString& executablePath);

/// The title of this process, from its executable.
QString applicationTitle();

}  // namespace app

#pragma once

#include <QLocale>
#include <QString>
#include <string>

namespace app {

/// The locale's decimal separator, as calc's number texts take it.
inline std::string decimalSeparator() { return QLocale().decimalPoint().toStdString(); }

/// `value` with `digits` significant digits and the locale's decimal separator.
///   significant(0.654961) -> "0.654961";  significant(-15.27, 2) -> "-15"
inline QString significant(double value, int digits = 6) {
  return QString::number(value, 'g', digits).replace(u'.', QLocale().decimalPoint());
}

}  // namespace app

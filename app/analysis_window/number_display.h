#pragma once

#include <QLocale>
#include <QString>
#include <optional>
#include <string>

#include "analysis/value_text.h"

/// @brief The analysis window's number texts in the locale's decimal separator (see
/// analysis/value_text.h for the rules).
namespace app {

/// The locale's decimal separator, as calc's number texts take it.
inline std::string decimalSeparator() { return QLocale().decimalPoint().toStdString(); }

/// `value` with `digits` significant digits, trailing zeros kept.
///   significant(2.5122) -> "2.51220";  significant(-15.27, 2) -> "-15"
inline QString significant(double value, int digits = 6) {
  return QString::fromStdString(analysis::significantText(value, digits, decimalSeparator()));
}

/// `value ± error` to the digits the error supports.
///   withError(20587.228, 1893.2) -> "20600 ± 1900"
inline QString withError(double value, std::optional<double> error) {
  return QString::fromStdString(analysis::valueWithError(value, error, decimalSeparator()));
}

}  // namespace app

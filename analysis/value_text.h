#pragma once

#include <optional>
#include <string>
#include <string_view>

/// @brief The analysis window's number texts: figures to a fixed count of significant digits,
/// fitted values to the digits their standard error supports, relative errors in percent.
/// Each takes the decimal separator to write.
namespace analysis {

/// `value` with `digits` significant digits, trailing zeros kept, in the notation of printf's
/// %g (an exponent below 1e-4 and from 10^digits on).
///   significantText(2.5122, 6)      -> "2.51220"
///   significantText(9998670.1, 6)   -> "9.99867e+06"
///   significantText(50010, 6)       -> "50010.0"
std::string significantText(double value, int digits = 6, std::string_view separator = ".");

/// `value ± error` with the error to two significant digits and the value to the same decimal
/// place, in one notation for both: fixed for values from 10^-3 to below 10^6, otherwise a
/// common power of ten after both. Without a positive finite error,
/// significantText(value).
///   valueWithError(20587.228, 1893.2)  -> "20600 ± 1900"
///   valueWithError(1.00012, 0.00034)   -> "1.00012 ± 0.00034"
///   valueWithError(10.0000028, 2.9e-6) -> "10.0000028 ± 0.0000029"
///   valueWithError(9.26388e-12, 1.5e-12) -> "(9.3 ± 1.5)e-12"
std::string valueWithError(double value, std::optional<double> error,
                           std::string_view separator = ".");

/// A ratio in percent with two significant digits in fixed notation, signed when positive.
///   percentText(-0.1527)  -> "-15 %";   percentText(4e-8) -> "+0.0000040 %";  0 -> "0 %"
std::string percentText(double ratio, std::string_view separator = ".");

/// The number text `text` with its decimal separator moved `places` to the right (to the left
/// when negative), and its sign flipped when `negate`, every digit shown kept: the same reading
/// in another unit to the same precision, without a round trip through a double. With an
/// exponent, the exponent takes the shift. A value whose digits are all zero has no sign.
/// Nothing for a text that is not a number as calc::parseNumber reads one (blanks around it are
/// dropped).
///   shiftedDecimalText("-4.999", -3)           -> "-0.004999"   (mA as A)
///   shiftedDecimalText("-8496.50", -3, true)   -> "8.49650"     (and in the generator sign)
///   shiftedDecimalText("0", -3)                -> "0.000"
///   shiftedDecimalText("9.99867E-5", -3)       -> "9.99867E-8"
///   shiftedDecimalText("2,5", 0, true, ",")    -> "-2,5"
std::optional<std::string> shiftedDecimalText(std::string_view text, int places,
                                              bool negate = false,
                                              std::string_view separator = ".");

}  // namespace analysis

#pragma once

#include <string>
#include <string_view>

/// @brief The program's number texts: the input boxes' texts to doubles, and doubles to the
/// texts of the listing and of the result boxes.
///
/// Every function takes the decimal separator to use (the locale's in the window, a point
/// elsewhere); it may be longer than one byte.
namespace calc {

/// Converts an input box's text to a double.
///
/// Accepted: optional blanks, an optional sign, decimal digits with at most one decimal
/// separator (at least one digit), an optional exponent ("E" or "e", an optional sign, digits),
/// optional blanks. The value is correctly rounded; a value too small for a double becomes 0.
// clang-format off
///   parseNumber("0.5")         -> 0.5
///   parseNumber(" -1e-13 ")    -> -1e-13
///   parseNumber("1.")          -> 1
///   parseNumber(".5")          -> 0.5
///   parseNumber("1e-400")      -> 0
///   parseNumber("2,5", ",")    -> 2.5
// clang-format on
/// Throws OverflowError when the value is too large for a double ("1e309"), and
/// ConversionError with the text for anything else ("", "abc", "1e", "0x10", "1,5", "inf").
double parseNumber(std::string_view text, std::string_view separator = ".");

/// The general form with 15 significant digits, used by the listing. The exact value is
/// rounded to 15 digits, halves up; trailing zeros are dropped. Fixed notation when the rounded
/// magnitude lies in [0.0001, 1e15), otherwise d.dddE±x with no "+" and no leading zeros.
// clang-format off
///   formatGeneral(0)                       -> "0"
///   formatGeneral(0.7990000000000008)      -> "0.799000000000001"
///   formatGeneral(-9.999999955333729e-05)  -> "-9.99999995533373E-5"
///   formatGeneral(1e15)                    -> "1E15"
///   formatGeneral(INFINITY)                -> "INF" ("-INF", "NAN")
// clang-format on
std::string formatGeneral(double value, std::string_view separator = ".");

/// The result boxes' pattern ("#0.###" and "##0.###" give the same text): the exact value
/// rounded to three decimals, halves away from zero, trailing fractional zeros dropped, no
/// digit grouping, no sign on a value that rounds to zero. Magnitudes of 1e18 or more and
/// non-finite values fall back to formatGeneral.
// clang-format off
///   formatPattern(2.5122)    -> "2.512"
///   formatPattern(0.99961)   -> "1"
///   formatPattern(-0.0004)   -> "0"
///   formatPattern(0.0625)    -> "0.063"
///   formatPattern(45000)     -> "45000"
///   formatPattern(INFINITY)  -> "INF"
// clang-format on
std::string formatPattern(double value, std::string_view separator = ".");

/// The shortest text that parseNumber reads back to the same double: the decimal or exponent
/// form, whichever is shorter. Non-finite values give "inf", "-inf" or "nan", which it does not
/// read.
// clang-format off
///   formatShortest(0.5)                  -> "0.5"
///   formatShortest(1e-13)                -> "1e-13"
///   formatShortest(50009.9666000077)     -> "50009.9666000077"
///   formatShortest(0.5, ",")             -> "0,5"
// clang-format on
std::string formatShortest(double value, std::string_view separator = ".");

}  // namespace calc

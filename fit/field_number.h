#pragma once

#include <string_view>

/// @brief The number in one field of a curve file, read fast.
namespace fit {

/// The field's number as calc::parseNumber(field, decimal) reads it, with the same value and the
/// same errors (ConversionError with the text, OverflowError), `decimal` being "." or ",".
/// Plain numbers of up to 19 digits ("-4.99900019966456", "1.5e-3", "+.5") are read here,
/// without the general grammar's copy; anything else goes to calc::parseNumber.
///   fieldNumber("-4.9", '.')  -> -4.9      fieldNumber("0,5", ',')  -> 0.5
///   fieldNumber("1e-400", '.') -> 0         fieldNumber("inf", '.')  -> ConversionError
double fieldNumber(std::string_view field, char decimal);

/// The number at the start of [first, last), read quickly where fieldNumber would read that
/// text alone to the same value: an optional "-", then a digit or `decimal`, read by fast_float
/// to a normal double (not 0, a subnormal or an infinity, whose errors and rounding fieldNumber
/// decides). Returns the end of the number, or null where it reads none so; a caller takes the
/// value only when the end is that of its field.
///   "-4.9 1" -> -4.9, the blank's place    "0 1" -> null    "+1" -> null
const char* plainNumberPrefix(const char* first, const char* last, char decimal, double& value);

}  // namespace fit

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

}  // namespace fit

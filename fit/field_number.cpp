#include "field_number.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>

#include <fast_float/fast_float.h>

#include "calc/number_text.h"

namespace fit {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

/// 10^0 … 10^22: every one exact in a double.
constexpr std::array<double, 23> exactPowersOfTen = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                     1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                     1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

constexpr std::uint64_t exactMantissaLimit = std::uint64_t(1) << 53;

/// A field of the plain form [+-]digits[decimal digits][(e|E)[+-]digits], at least one digit in
/// the mantissa, at most 19 of them: a subset of calc::parseNumber's grammar.
struct PlainNumber {
  bool negative = false;
  std::uint64_t mantissa = 0;  ///< the digits as one integer
  int exponent = 0;            ///< value = mantissa · 10^exponent
};

bool scanPlain(std::string_view field, char decimal, PlainNumber& number) {
  std::size_t i = 0;
  const std::size_t n = field.size();
  if (i < n && (field[i] == '+' || field[i] == '-')) number.negative = field[i++] == '-';
  int digits = 0;
  for (; i < n && isDigit(field[i]); ++i, ++digits) {
    number.mantissa = number.mantissa * 10 + std::uint64_t(field[i] - '0');
  }
  if (i < n && field[i] == decimal) {
    for (++i; i < n && isDigit(field[i]); ++i, ++digits, --number.exponent) {
      number.mantissa = number.mantissa * 10 + std::uint64_t(field[i] - '0');
    }
  }
  if (digits == 0 || digits > 19) return false;
  if (i < n && (field[i] == 'e' || field[i] == 'E')) {
    ++i;
    bool negativeExponent = false;
    if (i < n && (field[i] == '+' || field[i] == '-')) negativeExponent = field[i++] == '-';
    const std::size_t start = i;
    int exponent = 0;
    for (; i < n && isDigit(field[i]) && i - start < 6; ++i)
      exponent = exponent * 10 + field[i] - '0';
    if (i == start) return false;
    number.exponent += negativeExponent ? -exponent : exponent;
  }
  return i == n;
}

}  // namespace

const char* plainNumberPrefix(const char* first, const char* last, char decimal, double& value) {
  // "inf" and "nan", which fast_float reads too, are left to the grammar, which rejects them.
  const char* const digits = first + (first != last && *first == '-');
  if (digits == last || !(isDigit(*digits) || *digits == decimal)) return nullptr;
  const auto read = fast_float::from_chars_advanced(
      first, last, value, fast_float::parse_options(fast_float::chars_format::general, decimal));
  return read.ec == std::errc() && std::isnormal(value) ? read.ptr : nullptr;
}

double fieldNumber(std::string_view field, char decimal) {
  // The common field, "-0.065496234786521139" or "1.5e-3", read by fast_float, which takes the
  // decimal separator given (a comma too, which std::from_chars cannot) and is a little quicker
  // (solariv_curve_reading_bench), correctly rounded as the paths below round it.
  const char* const end = field.data() + field.size();
  double value = 0;
  if (const char* read = plainNumberPrefix(field.data(), end, decimal, value);
      read && read == end) {
    return value;
  }
  PlainNumber number;
  if (scanPlain(field, decimal, number)) {
    if (number.mantissa == 0) {
      value = 0;
    } else if (number.mantissa <= exactMantissaLimit && number.exponent >= -22 &&
               number.exponent <= 22) {
      // Both the mantissa and the power are exact, so one operation rounds correctly.
      const double mantissa = double(number.mantissa);
      value = number.exponent < 0 ? mantissa / exactPowersOfTen[-number.exponent]
                                  : mantissa * exactPowersOfTen[number.exponent];
    } else {
      // The general case, correctly rounded by from_chars, which reads neither "+" nor ",".
      std::array<char, 64> buffer;
      std::size_t length = 0;
      for (const char c : field) {
        if (c == '+' && length == 0) continue;
        buffer[length++] = c == decimal ? '.' : c;
      }
      const auto read = std::from_chars(buffer.data(), buffer.data() + length, value);
      if (read.ec != std::errc() || read.ptr != buffer.data() + length) {
        return calc::parseNumber(field, decimal == ',' ? "," : ".");  // out of range
      }
      return value;
    }
    return number.negative ? -value : value;
  }
  return calc::parseNumber(field, decimal == ',' ? "," : ".");
}

}  // namespace fit

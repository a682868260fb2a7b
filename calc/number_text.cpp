#include "number_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "errors.h"

namespace calc {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

/// Scans the input grammar and rewrites the number in the form std::from_chars reads
/// (no "+", a point as separator). Returns false when the text is not a number text.
bool normalise(std::string_view text, std::string_view separator, std::string& out, bool& negative,
               int64_t& decimalExponent) {
  size_t i = 0;
  const size_t n = text.size();
  while (i < n && text[i] == ' ') ++i;
  negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

  // Mantissa. decimalExponent tracks where the first significant digit stands, so that a value
  // out of the double range can be told too large from too small.
  int digits = 0;
  bool seenSeparator = false;
  int64_t integerDigits = 0;         // significant digits before the separator
  int64_t leadingFractionZeros = 0;  // zeros after the separator before the first significant digit
  bool significant = false;
  out.clear();
  while (i < n) {
    if (isDigit(text[i])) {
      if (text[i] != '0') significant = true;
      if (!seenSeparator) {
        if (significant) ++integerDigits;
      } else if (!significant) {
        ++leadingFractionZeros;
      }
      out += text[i++];
      ++digits;
    } else if (!seenSeparator && !separator.empty() &&
               text.substr(i, separator.size()) == separator) {
      seenSeparator = true;
      out += '.';
      i += separator.size();
    } else {
      break;
    }
  }
  if (digits == 0) return false;

  int64_t exponent = 0;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    out += 'e';
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
      if (text[i] == '-') out += '-';
      ++i;
    }
    const bool negativeExponent = !out.empty() && out.back() == '-';
    const size_t start = i;
    while (i < n && isDigit(text[i])) {
      // Saturate: only the order of magnitude matters beyond the double range.
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (text[i] - '0');
      out += text[i++];
    }
    if (i == start) return false;
    if (negativeExponent) exponent = -exponent;
  }
  while (i < n && text[i] == ' ') ++i;
  if (i != n) return false;

  decimalExponent = (integerDigits > 0 ? integerDigits : -leadingFractionZeros) + exponent;
  return true;
}

/// Adds one unit in the last place of a digit string ("0129" -> "0130"); returns true when
/// the carry ran off the front ("999" -> "000").
bool incrementDigits(std::string& digits) {
  for (size_t k = digits.size(); k-- > 0;) {
    if (digits[k] != '9') {
      ++digits[k];
      return false;
    }
    digits[k] = '0';
  }
  return true;
}

/// Significant digits and decimal exponent of a positive double as std::to_chars writes them
/// with `precision` digits after the first (correctly rounded, halves to even).
void scientificDigits(double magnitude, int precision, std::string& digits, int& exponent) {
  std::array<char, 800> buffer;
  const auto r = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                               std::chars_format::scientific, precision);
  const std::string_view text(buffer.data(), r.ptr - buffer.data());
  const size_t ePos = text.find('e');
  digits.clear();
  for (char c : text.substr(0, ePos)) {
    if (c != '.') digits += c;
  }
  const char* first = text.data() + ePos + 1;
  if (*first == '+') ++first;
  std::from_chars(first, text.data() + text.size(), exponent);
}

/// The significant digits of |value| > 0 rounded to 15, halves up, trailing zeros dropped,
/// and the exponent e with the rounded magnitude = 0.d1d2… × 10^e.
void roundTo15Digits(double magnitude, std::string& digits, int& e) {
  // 25 digits decide the 16th unless they read 5 followed by zeros, which may be an exact
  // half or a rounded 4999…; the exact expansion (at most 767 digits) settles that case.
  int exponent = 0;
  scientificDigits(magnitude, 24, digits, exponent);
  bool roundUp = digits[15] > '5' ||
                 (digits[15] == '5' && digits.find_first_not_of('0', 16) != std::string::npos);
  if (digits[15] == '5' && !roundUp) {
    std::string exact;
    int exactExponent = 0;
    scientificDigits(magnitude, 780, exact, exactExponent);
    roundUp = exact[15] >= '5';
  }
  digits.resize(15);
  if (roundUp && incrementDigits(digits)) {
    digits.insert(digits.begin(), '1');
    digits.pop_back();
    ++exponent;
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  e = exponent + 1;
}

}  // namespace

double parseNumber(std::string_view text, std::string_view separator) {
  std::string number;
  bool negative = false;
  int64_t decimalExponent = 0;
  if (!normalise(text, separator, number, negative, decimalExponent)) throw ConversionError(text);
  double value = 0;
  const auto r = std::from_chars(number.data(), number.data() + number.size(), value);
  if (r.ec == std::errc::result_out_of_range) {
    if (decimalExponent > 0) throw OverflowError();
    value = 0;
  } else if (r.ec != std::errc() || r.ptr != number.data() + number.size()) {
    throw ConversionError(text);
  }
  return negative ? -value : value;
}

std::string formatGeneral(double value, std::string_view separator) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  if (value == 0) return "0";

  std::string digits;
  int e = 0;
  roundTo15Digits(std::fabs(value), digits, e);
  const int m = static_cast<int>(digits.size());

  std::string text = value < 0 ? "-" : "";
  if (e >= -3 && e <= 15) {
    if (e <= 0) {
      text += "0";
      text += separator;
      text.append(-e, '0');
      text += digits;
    } else {
      text += digits.substr(0, std::min(m, e));
      if (m < e) text.append(e - m, '0');
      if (m > e) {
        text += separator;
        text += digits.substr(e);
      }
    }
  } else {
    text += digits[0];
    if (m > 1) {
      text += separator;
      text += digits.substr(1);
    }
    text += 'E';
    text += std::to_string(e - 1);
  }
  return text;
}

std::string formatPattern(double value, std::string_view separator) {
  if (!std::isfinite(value) || std::fabs(value) >= 1e18) return formatGeneral(value, separator);

  const double magnitude = std::fabs(value);
  // Four decimals show whether the third is followed by a half. A value lies exactly halfway
  // between two thousandths only when it is an odd multiple of 1/16 (a dyadic fraction whose
  // denominator divides 2000), so that case is found exactly and rounded away from zero.
  std::array<char, 40> buffer;
  const bool exactHalf = std::fmod(magnitude * 16, 2) == 1;
  std::string digits;  // all digits of the rounded value, the last three being decimals
  if (exactHalf) {
    const auto r = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                 std::chars_format::fixed, 4);
    for (const char* p = buffer.data(); p != r.ptr; ++p) {
      if (*p != '.') digits += *p;
    }
    digits.pop_back();  // the 5
    if (incrementDigits(digits)) digits.insert(digits.begin(), '1');
  } else {
    const auto r = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                 std::chars_format::fixed, 3);
    for (const char* p = buffer.data(); p != r.ptr; ++p) {
      if (*p != '.') digits += *p;
    }
  }

  std::string integerPart = digits.substr(0, digits.size() - 3);
  std::string fraction = digits.substr(digits.size() - 3);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  const size_t firstNonZero = integerPart.find_first_not_of('0');
  integerPart = firstNonZero == std::string::npos ? "0" : integerPart.substr(firstNonZero);

  const bool roundsToZero = integerPart == "0" && fraction.empty();
  std::string text = value < 0 && !roundsToZero ? "-" : "";
  text += integerPart;
  if (!fraction.empty()) {
    text += separator;
    text += fraction;
  }
  return text;
}

std::string formatShortest(double value, std::string_view separator) {
  char digits[32];
  const auto written = std::to_chars(digits, digits + sizeof digits, value);
  std::string text;
  for (const char* c = digits; c != written.ptr; ++c) {
    if (*c == '.')
      text += separator;
    else
      text += *c;
  }
  return text;
}

}  // namespace calc

/*
 * Formats numbers as text for the analysis window: figures to a set count of significant digits,
 * value ± error pairs, signed percentages, and decimal texts moved by a power of ten. The
 * formatters print with a point through snprintf, and withSeparator then swaps each point for the
 * separator asked for. shiftedDecimalText works differently: it takes the text apart with
 * numberParts and rebuilds it from its digits, so no double is involved. fixed supplies the
 * fixed-notation pieces that valueWithError and percentText share.
 */
#include "analysis/value_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace analysis {
namespace {

/// `text` with each point replaced by `separator`.
std::string withSeparator(const std::string& text, std::string_view separator) {
  std::string result;
  for (char c : text) {
    if (c == '.')
      result += separator;
    else
      result += c;
  }
  return result;
}

std::string fixed(double value, int decimals) {
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.*f", std::max(decimals, 0), value);
  std::string text = buffer;
  // A result that rounds to zero loses its minus sign: -0.0001 at two decimals prints "-0.00" and
  // returns "0.00".
  if (text.find_first_not_of("-0.") == std::string::npos && text[0] == '-') return text.substr(1);
  return text;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

/// A number text taken apart: its sign, its digits without the separator, how many of them
/// stand before it, and its exponent part as written.
struct NumberParts {
  bool negative = false;
  std::string digits;
  std::size_t integerDigits = 0;
  bool hasExponent = false;
  char exponentLetter = 'E';
  bool exponentPlus = false;  ///< written with "+"
  std::size_t exponentWidth = 0;
  long exponent = 0;
};

/// `text` (blanks trimmed) taken apart by the grammar calc::parseNumber reads; nothing when it
/// does not follow it.
std::optional<NumberParts> numberParts(std::string_view text, std::string_view separator) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return std::nullopt;
  text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
  NumberParts parts;
  std::size_t k = 0;
  if (text[k] == '+' || text[k] == '-') parts.negative = text[k++] == '-';
  bool separated = false;
  while (k < text.size()) {
    if (isDigit(text[k])) {
      parts.digits += text[k++];
      if (!separated) ++parts.integerDigits;
    } else if (!separated && !separator.empty() && text.substr(k, separator.size()) == separator) {
      // Only the first separator is taken; a second one ends the digit loop and is then left over.
      separated = true;
      k += separator.size();
    } else {
      break;
    }
  }
  // A text of only a sign or a separator has no digits and is refused.
  if (parts.digits.empty()) return std::nullopt;
  if (k < text.size() && (text[k] == 'e' || text[k] == 'E')) {
    parts.hasExponent = true;
    parts.exponentLetter = text[k++];
    bool negativeExponent = false;
    if (k < text.size() && (text[k] == '+' || text[k] == '-')) {
      parts.exponentPlus = text[k] == '+';
      negativeExponent = text[k++] == '-';
    }
    const std::size_t start = k;
    // At most nine exponent digits are read, so the value stays well within long; a tenth leaves k
    // short of the end and the text is refused.
    while (k < text.size() && isDigit(text[k]) && k - start < 9)
      parts.exponent = parts.exponent * 10 + (text[k++] - '0');
    parts.exponentWidth = k - start;
    if (parts.exponentWidth == 0) return std::nullopt;
    if (negativeExponent) parts.exponent = -parts.exponent;
  }
  // Anything left over, such as a letter or a second separator, rejects the whole text.
  if (k != text.size()) return std::nullopt;
  return parts;
}

}  // namespace

std::optional<std::string> shiftedDecimalText(std::string_view text, int places, bool negate,
                                              std::string_view separator) {
  std::optional<NumberParts> parts = numberParts(text, separator);
  if (!parts) return std::nullopt;
  // All-zero digits print without a sign, so negating "0" gives "0".
  const bool zero = parts->digits.find_first_not_of('0') == std::string::npos;
  std::string result = (parts->negative != negate) && !zero ? "-" : "";
  if (parts->hasExponent || places == 0) {
    // The mantissa as written; the exponent, if any, takes the shift.
    const std::size_t first = text.find_first_not_of(" \t+-");
    // Leading blanks and signs are skipped; the sign was already written from parts.
    std::string_view mantissa = text.substr(first);
    mantissa = mantissa.substr(
        0, std::min(mantissa.find_first_of("eE"), mantissa.find_last_not_of(" \t") + 1));
    result.append(mantissa);
    if (!parts->hasExponent) return result;
    const long exponent = parts->exponent + places;
    std::string digits = std::to_string(std::labs(exponent));
    // The shifted exponent is padded to the written width: "E-05" shifted by -3 gives "E-08".
    if (digits.size() < parts->exponentWidth)
      digits.insert(0, parts->exponentWidth - digits.size(), '0');
    result += parts->exponentLetter;
    if (exponent < 0)
      result += '-';
    else if (parts->exponentPlus)
      result += '+';
    return result.append(digits);
  }
  // The separator's new place among the digits, zeros added where it moves beyond them.
  std::string digits = parts->digits;
  // For "-4.999" shifted by -3: four digits, one before the point, so point is -2; three zeros are
  // prepended, giving "0004999" with the point after the first digit, "0.004999".
  long point = long(parts->integerDigits) + places;
  if (point <= 0) {
    digits.insert(0, std::size_t(1 - point), '0');
    point = 1;
  } else if (point > long(digits.size())) {
    digits.append(std::size_t(point) - digits.size(), '0');
  }
  // Leading zeros of the whole part go, but the one before the separator.
  std::size_t lead = 0;
  while (long(lead) + 1 < point && digits[lead] == '0') ++lead;
  // At least one digit stays before the separator: "0012.5" shifted by 1 drops two zeros and gives
  // "125".
  result.append(digits, lead, std::size_t(point) - lead);
  // When the point lands at the digits' end no separator is written: "12.3" shifted by 1 gives
  // "123".
  if (std::size_t(point) < digits.size())
    result.append(separator).append(digits, std::size_t(point));
  return result;
}

std::string significantText(double value, int digits, std::string_view separator) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%#.*g", digits, value);
  const std::string text = buffer;
  // %#g keeps trailing zeros, and a point with none after it: "50010." has nothing to keep.
  if (const std::size_t dot = text.find('.');
      dot != std::string::npos && (dot + 1 == text.size() || text[dot + 1] == 'e'))
    return withSeparator(text.substr(0, dot) + text.substr(dot + 1), separator);
  return withSeparator(text, separator);
}

std::string valueWithError(double value, std::optional<double> error, std::string_view separator) {
  // NaN fails !(*error > 0) as well, so a NaN or infinite error or value falls back to six
  // significant digits.
  if (!error || !(*error > 0) || !std::isfinite(*error) || !std::isfinite(value))
    return significantText(value, 6, separator);
  // The error's second significant digit sets the place: 10^place.
  int place = int(std::floor(std::log10(*error))) - 1;
  // For error 1893.2, floor(log10) is 3, so place is 2 and the error rounds to 19 units of 100.
  if (std::round(*error / std::pow(10.0, place)) >= 100) ++place;  // 99.6 rounds to 100
  const int valueExponent = value == 0 ? place + 1 : int(std::floor(std::log10(std::fabs(value))));
  const auto pair = [&](double v, double e, int decimals) {
    std::string text = fixed(v, decimals);
    return text.append(" ± ").append(fixed(e, decimals));
  };
  // More than twelve decimals, or a value outside 10^-3 to below 10^6, goes to the power-of-ten
  // form.
  if (valueExponent >= -3 && valueExponent < 6 && place >= -12) {
    const double unit = std::pow(10.0, place);
    // Rounding to the unit first matters when place is positive: fixed clamps negative decimals to
    // 0, so 20587.228 becomes 20600 here before printing.
    const double v = std::round(value / unit) * unit, e = std::round(*error / unit) * unit;
    return withSeparator(pair(v, e, -place), separator);
  }
  // For 9.26388e-12 ± 1.5e-12, place is -13 and exponent is -12, so decimals is 1 and the text is
  // "(9.3 ± 1.5)e-12"; an error larger than the value raises the exponent to its own leading
  // digit.
  const int exponent = std::max(valueExponent, place + 1);
  const double scale = std::pow(10.0, exponent);
  char power[16];
  // %+03d writes the sign and at least two digits: e-12, e+06.
  std::snprintf(power, sizeof power, "e%+03d", exponent);
  std::string text = "(";
  text.append(pair(value / scale, *error / scale, exponent - place)).append(")").append(power);
  return withSeparator(text, separator);
}

std::string percentText(double ratio, std::string_view separator) {
  const double percent = ratio * 100;
  // Zero has no logarithm, so it is answered first and unsigned.
  if (percent == 0) return "0 %";
  // Two significant digits: -15.27 % has floor(log10) 1 and so 0 decimals; 4e-6 % has -6 and so 7
  // decimals, "0.0000040"; at most 20 decimals are printed.
  const int decimals = std::clamp(1 - int(std::floor(std::log10(std::fabs(percent)))), 0, 20);
  std::string text = percent > 0 ? "+" : "";
  text.append(fixed(percent, decimals)).append(" %");
  return withSeparator(text, separator);
}

}  // namespace analysis
